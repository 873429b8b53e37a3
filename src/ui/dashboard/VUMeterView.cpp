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

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The point at scale position `position` and distance `distance` from the pivot.
QPointF pointAt(const QPointF& pivot, double position, double distance) {
    const double angle = radians(VUMeterView::needleAngle(position) - 90);
    return pivot + QPointF(distance * std::cos(angle), distance * std::sin(angle));
}

// A major tick's length in from the arc. The numbers' ink starts this far out from the arc: clear of the
// red zone drawn just outside it. The numbers keep this much of the canvas free around them.
constexpr double kMajorTickLength = 6;
constexpr double kLabelOffset = 6;
constexpr double kCanvasMargin = 1;
constexpr int kBrandPixels = 10;
// The needle ends a pixel short of the major ticks' inner ends, its round tip just over them; and the
// brand stands this far beside the pivot.
constexpr double kNeedleInset = kMajorTickLength + 1;
constexpr double kBrandGap = 10;

// The dial is one picture, drawn in the design's pixels: a larger desktop font draws all of it larger, its
// lettering with the rest, so the numbers grow with the words around it and never into each other.
QFont dialFont(int pixels, QFont::Weight weight, FontDesign design = FontDesign::standard) {
    QFont font = TextStyles::systemFont(pixels, weight, design);
    font.setPixelSize(pixels);
    return font;
}

// The size of the picture in design pixels: the widget's, at the design's font.
QSizeF designSize(const QSizeF& widget) {
    return widget / TextStyles::scale();
}

// A mark's number as it is read: with a minus sign, not a hyphen.
QString shownLabel(const char* label) {
    return QString::fromLatin1(label).replace(u'-', QChar(0x2212));
}

QFont meterLabelFont() {
    return dialFont(VUMeterView::kLabelPixels, QFont::DemiBold, FontDesign::monospaced);
}

// The text's ink centred on `centre`, as labelRect() places it.
void drawCentred(QPainter& painter, const QPointF& centre, const QString& text) {
    painter.drawText(centre - QFontMetricsF(painter.font()).tightBoundingRect(text).center(), text);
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

void VUMeterView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        m_layout.canvas = QSizeF();  // the numbers' boxes, and the arc they leave room for, have changed
    }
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

namespace {

// The ink of a mark's number, and how far its centre stands from its nearest edge towards the pivot: a
// wide "−20" on its side reaches further along its ray than the flat "−3" at the top.
struct LabelInk {
    QSizeF box;
    double reach;
};

LabelInk labelInk(std::size_t index) {
    const QString text = shownLabel(VUMeterView::kScaleMarks.at(index).label);
    const QSizeF box = QFontMetricsF(meterLabelFont()).tightBoundingRect(text).size();
    const double angle = radians(VUMeterView::needleAngle(VUMeterView::kScaleMarks.at(index).position));
    return {box, box.width() / 2 * std::abs(std::sin(angle)) + box.height() / 2 * std::abs(std::cos(angle))};
}

}  // namespace

double VUMeterView::scaleRadius(const QSizeF& canvas) {
    // The numbers stand outside the arc, where the scale is widest and the needle never goes: the arc is
    // the largest that leaves every number whole on the canvas, and never larger than the dial's room.
    const QPointF centre = pivot(canvas);
    double r = radius(canvas);
    for (std::size_t i = 0; i < kScaleMarks.size(); ++i) {
        const LabelInk ink = labelInk(i);
        const double angle = radians(needleAngle(kScaleMarks.at(i).position));
        const double sideways = std::abs(std::sin(angle));
        const double upwards = std::cos(angle);
        const double beyond = kLabelOffset + ink.reach;
        if (sideways > 0) {
            r = std::min(r, (canvas.width() / 2 - kCanvasMargin - ink.box.width() / 2) / sideways - beyond);
        }
        if (upwards > 0) {
            r = std::min(r, (centre.y() - kCanvasMargin - ink.box.height() / 2) / upwards - beyond);
        }
    }
    return std::max(r, 0.0);
}

QRectF VUMeterView::designLabelRect(std::size_t index, const QSizeF& canvas) {
    // The ink of the number, centred where it is drawn: what the eye sees touch or not. Each number stands
    // the same gap out from the arc (and the red zone on it) whichever way it lies.
    const LabelInk ink = labelInk(index);
    const QPointF centre =
        pointAt(pivot(canvas), kScaleMarks.at(index).position, scaleRadius(canvas) + kLabelOffset + ink.reach);
    return {centre - QPointF(ink.box.width() / 2, ink.box.height() / 2), ink.box};
}

QRectF VUMeterView::labelRect(std::size_t index) const {
    const double scale = TextStyles::scale();
    const QRectF design = designLabelRect(index, designSize(size()));
    return {design.topLeft() * scale, design.size() * scale};
}

double VUMeterView::needleLength(const QSizeF& canvas) {
    // The needle points at the ticks it is read against; its round tip stays inside the arc, on the left
    // stop at rest and on the right one at full level alike.
    return std::max(scaleRadius(canvas) - kNeedleInset, 0.0);
}

QRectF VUMeterView::brandRect(const QSizeF& canvas) {
    // Beside the pivot, under the line of the needle's stops: where the needle never goes.
    const QRectF ink = QFontMetricsF(brandFont()).tightBoundingRect(QStringLiteral("VU"));
    const QPointF centre = pivot(canvas);
    const double below = canvas.height() - centre.y();
    return {QPointF(centre.x() + kBrandGap, centre.y() + (below - ink.height()) / 2), ink.size()};
}

QFont VUMeterView::brandFont() {
    return dialFont(kBrandPixels, QFont::Bold);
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
    return QSizeF(QSizeF(180, 80) * TextStyles::scale()).toSize();
}

QSize VUMeterView::minimumSizeHint() const {
    return QSizeF(QSizeF(96, 52) * TextStyles::scale()).toSize();
}

const VUMeterView::Layout& VUMeterView::layout(const QSizeF& canvas) {
    if (canvas != m_layout.canvas) {
        m_layout.canvas = canvas;
        m_layout.scaleRadius = scaleRadius(canvas);
        m_layout.needleLength = needleLength(canvas);
        for (std::size_t index = 0; index < kScaleMarks.size(); ++index) {
            m_layout.labelCentres.at(index) = designLabelRect(index, canvas).center();
        }
    }
    return m_layout;
}

void VUMeterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(TextStyles::scale(), TextStyles::scale());
    const QSizeF canvas = designSize(size());
    const QPointF centre = pivot(canvas);
    const Layout& dial = layout(canvas);
    const double r = dial.scaleRadius;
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
    painter.setFont(meterLabelFont());
    const QColor labels = labelColour(false, palette());
    const QColor redLabels = labelColour(true, palette());
    for (std::size_t index = 0; index < kScaleMarks.size(); ++index) {
        const ScaleMark& mark = kScaleMarks.at(index);
        const bool inRed = isInRedZone(mark.position);
        const QString label = shownLabel(mark.label);
        painter.setPen(pen(tickColour(inRed, true, palette()), label == QLatin1String("0") ? 2.0 : 1.0));
        painter.drawLine(pointAt(centre, mark.position, r - kMajorTickLength), pointAt(centre, mark.position, r));
        painter.setPen(inRed ? redLabels : labels);
        drawCentred(painter, dial.labelCentres.at(index), label);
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
    // The arc is the line the scale is read along: a control's 3:1 on the card, like the ticks.
    painter.setPen(pen(tickColour(false, false, palette()), 1.0));
    arc(r, 0.0, 1.0);
    painter.setPen(pen(QVColors::withAlpha(red, 0.25), 3.0));
    arc(r + 2, kRedZone, 1.0);

    // The needle with its tip, the pivot, and while recording the glow ring and the lamp.
    const double level = displayLevel();
    const QColor needle = isInRedZone(level) ? red : accent;
    const QPointF tip = pointAt(centre, level, dial.needleLength);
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
    // The brand in the dial's own letters, as quiet as its numbers.
    painter.setFont(brandFont());
    painter.setPen(labels);
    const QRectF brand = brandRect(canvas);
    const QRectF ink = QFontMetricsF(brandFont()).tightBoundingRect(QStringLiteral("VU"));
    painter.drawText(brand.topLeft() - ink.topLeft(), QStringLiteral("VU"));
}
