#include "ui/dashboard/VUMeterView.h"

#include "audio/Recorder.h"
#include "ui/common/AnimatedValue.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const AnimatedValue::Spring kNeedleSpring{1.0, 180.0, 28.0};
// The lamp pulses while recording, fades when it ends; the needle sinks back when it ends.
constexpr double kLampPulseSeconds = 0.8;
constexpr double kLampFadeSeconds = 0.3;
constexpr double kNeedleReturnSeconds = 0.8;
// The pivot's glow breathes between these, only while recording (the only time it is drawn).
constexpr double kGlowLow = 0.3;
constexpr double kGlowSeconds = 2.0;

constexpr double kPivotInset = 12;  // from the bottom edge
constexpr double kLampHeight = 34;  // above the pivot
constexpr double kBrandHeight = 20;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The point at scale position `position` and distance `distance` from the pivot.
QPointF pointAt(const QPointF& pivot, double position, double distance) {
    const double angle = radians(VUMeterView::needleAngle(position) - 90);
    return pivot + QPointF(distance * std::cos(angle), distance * std::sin(angle));
}

constexpr double kLabelDistance = 16;  // in from the scale's arc
constexpr int kBrandPixels = 9;

// The dial's lettering is part of a picture of fixed size: it keeps its pixels whatever the desktop's font,
// or its numbers would grow into each other and under the needle.
QFont dialFont(int pixels, QFont::Weight weight, FontDesign design = FontDesign::standard) {
    QFont font = TextStyles::systemFont(pixels, weight, design);
    font.setPixelSize(pixels);
    return font;
}

QFont labelFont() {
    return dialFont(VUMeterView::kLabelPixels, QFont::DemiBold, FontDesign::monospaced);
}

void drawCentred(QPainter& painter, const QPointF& centre, const QString& text) {
    const QRectF box(centre - QPointF(40, 20), QSizeF(80, 40));
    painter.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

VUMeterView::VUMeterView(Recorder& recorder, RecordingState recordingState, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_recordingState(recordingState),
      m_displayLevel(new AnimatedValue(clock, 0.0, this)),
      m_ledBrightness(new AnimatedValue(clock, 0.0, this)),
      m_pivotGlow(new AnimatedValue(clock, kGlowLow, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (AnimatedValue* value : {m_displayLevel, m_ledBrightness, m_pivotGlow}) {
        connect(value, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    }
    connect(m_displayLevel, &AnimatedValue::valueChanged, this, &VUMeterView::updateAccessibleText);
    // Only changes count: the level the recorder holds when the meter appears moves nothing.
    // The connection ends with either object, so the recorder is there whenever this runs.
    connect(&recorder, &Recorder::audioMeterChanged, this,
            [this, &recorder] { takeLevel(recorder.audioMeter().averagePower); });
    updateAccessibleText();
}

VUMeterView::~VUMeterView() = default;

void VUMeterView::takeLevel(double averagePower) {
    if (m_recordingState != RecordingState::recording) {
        return;
    }
    m_smoothedInput = smoothedLevel(m_smoothedInput, shapedLevel(averagePower));
    m_displayLevel->animate(m_smoothedInput, kNeedleSpring);
}

void VUMeterView::setRecordingState(RecordingState state) {
    if (state == m_recordingState) {
        return;
    }
    m_recordingState = state;
    if (state == RecordingState::recording) {
        m_ledBrightness->animate(1.0, AnimatedValue::Timing{kLampPulseSeconds, MotionCurves::easeInOut(), 0.0, true});
    } else {
        m_smoothedInput = 0.0;
        m_ledBrightness->animate(0.0, AnimatedValue::Timing{kLampFadeSeconds, MotionCurves::easeOut()});
        m_displayLevel->animate(0.0, AnimatedValue::Timing{kNeedleReturnSeconds, MotionCurves::easeOut()});
    }
    breathe(state == RecordingState::recording && isVisible());
    update();
}

void VUMeterView::breathe(bool on) {
    if (on && !m_pivotGlow->isMoving()) {
        m_pivotGlow->animate(1.0, AnimatedValue::Timing{kGlowSeconds, MotionCurves::easeInOut(), 0.0, true});
    } else if (!on) {
        m_pivotGlow->set(kGlowLow);
    }
}

void VUMeterView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    breathe(m_recordingState == RecordingState::recording);
}

void VUMeterView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    breathe(false);
}

double VUMeterView::displayLevel() const {
    return m_displayLevel->value();
}

double VUMeterView::ledBrightness() const {
    return m_ledBrightness->value();
}

double VUMeterView::pivotGlow() const {
    return m_pivotGlow->value();
}

bool VUMeterView::isAnimating() const {
    return m_displayLevel->isMoving() || m_ledBrightness->isMoving() || m_pivotGlow->isMoving();
}

double VUMeterView::shapedLevel(double averagePower) {
    const double power = std::isfinite(averagePower) ? std::clamp(averagePower, 0.0, 1.0) : 0.0;
    return std::pow(power, kShapingExponent);
}

double VUMeterView::smoothedLevel(double previous, double shaped) {
    return kSmoothing * shaped + (1 - kSmoothing) * previous;
}

double VUMeterView::needleAngle(double level) {
    return kMinAngle + (kMaxAngle - kMinAngle) * std::clamp(level, 0.0, 1.0);
}

double VUMeterView::radius(const QSizeF& size) {
    return std::min(size.height() - 24, size.width() * 0.5 - 16);
}

QPointF VUMeterView::pivot(const QSizeF& size) {
    return {size.width() * 0.5, size.height() - kPivotInset};
}

bool VUMeterView::isInRedZone(double level) {
    return level >= kRedZone;
}

QColor VUMeterView::labelColour(bool inRed, const QPalette& palette) {
    const QColor colour = inRed ? QVColors::hue(QVColors::Hue::red, palette) : palette.color(QPalette::WindowText);
    return QVColors::withAlpha(
        colour, QVColors::leastOpacity(QVColors::faded(colour, kLabelStrokeCoverage), QVColors::cardSurfaces(palette),
                                       inRed ? kRedLabelOpacity : kLabelOpacity, kLabelContrast));
}

QColor VUMeterView::tickColour(bool inRed, bool major, const QPalette& palette) {
    const QColor colour = inRed ? QVColors::hue(QVColors::Hue::red, palette) : palette.color(QPalette::WindowText);
    const double floor =
        major ? (inRed ? kRedMajorTickOpacity : kMajorTickOpacity) : (inRed ? kRedMinorTickOpacity : kMinorTickOpacity);
    return QVColors::withAlpha(colour, QVColors::leastOpacity(QVColors::faded(colour, kTickStrokeCoverage),
                                                              QVColors::cardSurfaces(palette), floor, kTickContrast));
}

QRectF VUMeterView::labelRect(std::size_t index) const {
    const QSizeF canvas = size();
    const QString text = QString::fromLatin1(kScaleMarks.at(index).label);
    const QFontMetricsF metrics(labelFont());
    const QSizeF box(metrics.horizontalAdvance(text), metrics.height());
    const QPointF centre = pointAt(pivot(canvas), kScaleMarks.at(index).position, radius(canvas) - kLabelDistance);
    return {centre - QPointF(box.width() / 2, box.height() / 2), box};
}

QString VUMeterView::accessibleLabel(double level) {
    return QStringLiteral("Audio input level: %1 percent").arg(static_cast<int>(std::trunc(level * 100)));
}

QString VUMeterView::accessibleValue(double level) {
    if (level > kRedZone) {
        return QStringLiteral("High");
    }
    return level > 0.3 ? QStringLiteral("Medium") : QStringLiteral("Low");
}

void VUMeterView::updateAccessibleText() {
    const double level = displayLevel();
    const int percent = static_cast<int>(std::trunc(level * 100));
    if (percent == m_spokenPercent) {
        return;
    }
    m_spokenPercent = percent;
    setAccessibleName(accessibleLabel(level));
    setAccessibleDescription(accessibleValue(level));
}

QSize VUMeterView::sizeHint() const {
    return {180, 80};
}

QSize VUMeterView::minimumSizeHint() const {
    return {96, 52};
}

void VUMeterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF canvas = size();
    const QPointF centre = pivot(canvas);
    const double r = radius(canvas);
    if (r <= 0) {
        return;
    }
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor red = QVColors::hue(QVColors::Hue::red, palette());
    const QColor accent = QVColors::accentForeground(palette());
    const auto pen = [](const QColor& colour, double width, Qt::PenCapStyle cap = Qt::FlatCap) {
        return QPen(colour, width, Qt::SolidLine, cap);
    };

    // Major marks and their labels.
    painter.setFont(labelFont());
    const QColor labels = labelColour(false, palette());
    const QColor redLabels = labelColour(true, palette());
    for (const ScaleMark& mark : kScaleMarks) {
        const bool inRed = isInRedZone(mark.position);
        const QString label = QString::fromLatin1(mark.label);
        painter.setPen(pen(tickColour(inRed, true, palette()), label == QLatin1String("0") ? 2.0 : 1.0));
        painter.drawLine(pointAt(centre, mark.position, r - 6), pointAt(centre, mark.position, r));
        painter.setPen(inRed ? redLabels : labels);
        drawCentred(painter, pointAt(centre, mark.position, r - kLabelDistance), label);
    }
    // Minor ticks.
    for (const double position : kMinorTicks) {
        const bool inRed = isInRedZone(position);
        painter.setPen(pen(tickColour(inRed, false, palette()), kMinorTickWidth));
        painter.drawLine(pointAt(centre, position, r - 3), pointAt(centre, position, r));
    }
    // The scale's arc through straight up, and the red zone just outside it.
    const auto arc = [&](double radiusOfArc, double fromPosition, double toPosition) {
        const QRectF box(centre - QPointF(radiusOfArc, radiusOfArc), QSizeF(2 * radiusOfArc, 2 * radiusOfArc));
        // Qt measures angles in degrees counter-clockwise from three o'clock.
        const double start = 90 - needleAngle(fromPosition);
        const double span = needleAngle(fromPosition) - needleAngle(toPosition);
        QPainterPath path;
        path.arcMoveTo(box, start);
        path.arcTo(box, start, span);
        painter.drawPath(path);
    };
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(QVColors::withAlpha(primary, 0.1), 1.0));
    arc(r, 0.0, 1.0);
    painter.setPen(pen(QVColors::withAlpha(red, 0.25), 3.0));
    arc(r + 2, kRedZone, 1.0);

    // The needle with its tip, the pivot, and while recording the glow ring and the lamp.
    const double level = displayLevel();
    const QColor needle = isInRedZone(level) ? red : accent;
    const QPointF tip = pointAt(centre, level, r - 22);
    painter.setPen(pen(needle, 1.5, Qt::RoundCap));
    painter.drawLine(centre, tip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(needle);
    painter.drawEllipse(tip, 2.0, 2.0);
    painter.setBrush(QVColors::withAlpha(primary, 0.5));
    painter.drawEllipse(centre, 3.0, 3.0);
    if (m_recordingState == RecordingState::recording) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen(QVColors::withAlpha(accent, std::clamp(pivotGlow(), 0.0, 1.0) * 0.5), 1.5));
        painter.drawEllipse(centre, 6.0, 6.0);
        const double lamp = std::clamp(ledBrightness(), 0.0, 1.0);
        const QPointF lampCentre = centre - QPointF(0, kLampHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QVColors::withAlpha(red, lamp));
        painter.drawEllipse(lampCentre, 2.5, 2.5);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen(QVColors::withAlpha(red, lamp * 0.3), 1.0));
        painter.drawEllipse(lampCentre, 5.0, 5.0);
    }
    QFont brand = dialFont(kBrandPixels, QFont::Bold);
    brand.setFamilies({QStringLiteral("serif")});
    brand.setStyleHint(QFont::Serif);
    painter.setFont(brand);
    painter.setPen(QVColors::withAlpha(primary, 0.4));
    drawCentred(painter, centre - QPointF(0, kBrandHeight), QStringLiteral("VU"));
}
