/*
 * Paints the recorder's pill and passes the recording state, meter, loading flag and start date on
 * to a child status display. The state and the application icon decide iconRect and dotRect, and
 * relayout gives the display the room after them. Two animations run apart from that: m_pulse
 * drives the dot's opacity, and m_entry drives a temporary graphics effect over the whole widget.
 * Nothing is painted until setContentVisible turns the content on, and the widget must already be
 * visible for the entry to play.
 */
#include "indicators/MiniRecorderView.h"

#include "indicators/RecorderStatusDisplay.h"
#include "ui/common/MotionCurves.h"

#include <QGraphicsEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRowSpacing = 4;
constexpr double kRecordingLeading = 6;
constexpr double kRestingLeading = 8;
// Stands in for the dot's room when not recording, so the display then starts at 8 + 4 + 4 = 16.
constexpr double kRestingSpacer = 4;
constexpr double kTrailing = 12;
constexpr double kIconCorner = 3;
constexpr double kEntryScale = 0.8;
const QColor kDotRed(255, 59, 48);
// NSColor.darkGray is a grey of white level 1/3.
const QColor kDarkGray(85, 85, 85);

// The entry of the capsule: opacity and a scale from 0.8 about the centre, both riding the spring.
// Installed only for the entry itself, so that a capsule at rest paints without an offscreen pass.
class EntryEffect final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    void setProgress(double progress) {
        m_progress = progress;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        const QRectF bounds = boundingRect();
        // Progress 0 gives 0.8, 0.5 gives 0.9 and 1 gives full size. A spring may run past 1: the
        // scale follows it, while the opacity below is clamped to its valid range.
        const double scale = kEntryScale + (1.0 - kEntryScale) * m_progress;
        painter->save();
        painter->setOpacity(std::clamp(m_progress, 0.0, 1.0));
        // Scaling works about the painter's origin, so the centre is moved there first and back
        // afterwards; otherwise the capsule would grow out of its top-left corner.
        painter->translate(bounds.center());
        painter->scale(scale, scale);
        painter->translate(-bounds.center());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    // Starting at 0 keeps the capsule fully transparent until the animation delivers its first
    // value.
    double m_progress = 0;
};

}  // namespace

MiniRecorderView::MiniRecorderView(Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_display(new RecorderStatusDisplay(clock, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kSize);
    // Hidden together with the capsule, since m_contentVisible starts false; setContentVisible
    // switches both.
    m_display->hide();

    // 1 → 0.3 → 1 over twice the pulse time, eased both ways, for as long as the recording runs.
    m_pulse.setStartValue(0.0);
    m_pulse.setEndValue(1.0);
    m_pulse.setDuration(2 * kDotPulseMs);
    m_pulse.setLoopCount(-1);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        // Folds one linear run into a way out and a way back: t = 0.25 and t = 0.75 both give 0.5,
        // and t = 0.5 gives 1, where the opacity reaches its low of 0.3.
        const double leg = t < 0.5 ? t * 2 : (1 - t) * 2;
        m_dotOpacity = 1.0 - (1.0 - kDotLow) * MotionCurves::easeInOut().valueForProgress(leg);
        // Repaints just the dot, with a pixel to spare around it for the antialiased edge.
        update(dotRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    });

    m_entry.setStartValue(0.0);
    m_entry.setEndValue(1.0);
    m_entry.setDuration(MotionCurves::kSpringDurationMs);
    m_entry.setEasingCurve(MotionCurves::spring());
    connect(&m_entry, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (auto* effect = dynamic_cast<EntryEffect*>(graphicsEffect())) {
            effect->setProgress(value.toDouble());
        }
    });
    // Clearing the effect also deletes it. This signal comes when the animation reaches its end,
    // not on an early stop(), so setContentVisible clears the effect itself.
    connect(&m_entry, &QVariantAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    relayout();
}

QPainterPath MiniRecorderView::capsule(const QRectF& rect) {
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2.0;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void MiniRecorderView::setRecordingState(RecordingState state) {
    // The first state after construction counts as no change, so it starts no pulse and the dot
    // stays at full opacity. Repeating a state does not restart a running pulse either.
    const bool changed = m_hasState && state != m_state;
    m_hasState = true;
    m_state = state;
    m_display->setCurrentState(state);
    if (changed) {
        state == RecordingState::recording ? startPulse() : stopPulse();
    }
    relayout();
}

void MiniRecorderView::setAudioMeter(const AudioMeter& meter) {
    m_display->setAudioMeter(meter);
}

void MiniRecorderView::setLoadingModel(bool loading) {
    m_display->setLoadingModel(loading);
}

void MiniRecorderView::setTranscribeStartDate(std::optional<QDateTime> date) {
    m_display->setTranscribeStartDate(std::move(date));
}

void MiniRecorderView::setActiveAppIcon(const QIcon& icon) {
    m_appIcon = icon;
    // Having an icon or not shifts the dot and the display while recording.
    relayout();
}

void MiniRecorderView::setContentVisible(bool visible) {
    if (visible == m_contentVisible) {
        return;
    }
    m_contentVisible = visible;
    m_display->setVisible(visible);
    if (visible && isVisible()) {
        // The effect has to be in place before the animation starts, or the first values would
        // find nothing to drive. On a widget that is not visible the entry is skipped and the
        // capsule is simply at rest.
        auto* effect = new EntryEffect(this);
        setGraphicsEffect(effect);
        m_entry.start();
    } else {
        m_entry.stop();
        setGraphicsEffect(nullptr);
    }
    update();
}

void MiniRecorderView::startPulse() {
    m_pulse.stop();
    // Rewinds so that each pulse begins with a bright dot, even if the last one was cut off while
    // dim.
    m_pulse.setCurrentTime(0);
    if (isVisible()) {
        m_pulse.start();
    }
}

void MiniRecorderView::stopPulse() {
    m_pulse.stop();
    m_dotOpacity = 1.0;
    // A full repaint: the state has already changed, so dotRect is empty and could not name the
    // area where the dot has to vanish.
    update();
}

void MiniRecorderView::settle() {
    if (m_entry.state() == QAbstractAnimation::Running) {
        // Jumping to the end makes the animation finish, which removes the entry effect as well.
        m_entry.setCurrentTime(m_entry.duration());
    }
    m_display->settle();
}

QRectF MiniRecorderView::iconRect() const {
    if (m_state != RecordingState::recording || m_appIcon.isNull()) {
        return {};
    }
    return {kRecordingLeading, (height() - kIconSize) / 2.0, kIconSize, kIconSize};
}

QRectF MiniRecorderView::dotRect() const {
    if (m_state != RecordingState::recording) {
        return {};
    }
    const double x = m_appIcon.isNull() ? kRecordingLeading : kRecordingLeading + kIconSize + kRowSpacing;
    return {x, (height() - kDotSize) / 2.0, kDotSize, kDotSize};
}

// While recording with an icon, the dot ends at 6 + 16 + 4 + 4 = 30, so the display starts at 34
// and is 148 - 12 - 34 = 102 wide. Without an icon it starts at 14, and at rest at 16. A widget
// too narrow for both margins gives a width of 0, not a negative one.
void MiniRecorderView::relayout() {
    const double leadingEnd =
        m_state == RecordingState::recording ? dotRect().right() : kRestingLeading + kRestingSpacer;
    const double left = leadingEnd + kRowSpacing;
    const double right = width() - kTrailing;
    // The display spans the capsule's full height so that tall bars are cut by the panel, not by it.
    m_display->setGeometry(static_cast<int>(std::lround(left)), 0,
                           std::max(0, static_cast<int>(std::lround(right - left))), height());
    update();
}

void MiniRecorderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void MiniRecorderView::paintEvent(QPaintEvent*) {
    if (!m_contentVisible) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const QPainterPath shape = capsule(bounds);

    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.9F));
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.95F));
    QColor gray = kDarkGray;
    gray.setAlphaF(0.3F);
    gradient.setColorAt(1, gray);
    painter.fillPath(shape, gradient);
    // A whole pixel's light edge, stroked inside the outline: the black capsule alone vanishes on a dark
    // desktop, and a hairline faded to a third left it barely there. Bright enough for 3:1 on black.
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.45F), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so half a pixel of inset on each side keeps the whole line
    // inside the widget and on pixel boundaries.
    painter.drawPath(capsule(bounds.adjusted(0.5, 0.5, -0.5, -0.5)));

    if (const QRectF icon = iconRect(); !icon.isEmpty()) {
        // The rounded clip must end with the icon, or it would also cut off the border and the dot
        // drawn after it.
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(icon, kIconCorner, kIconCorner);
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_appIcon.paint(&painter, icon.toRect());
        painter.restore();
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.5F), 1.0));
        painter.drawRoundedRect(icon.adjusted(0.5, 0.5, -0.5, -0.5), kIconCorner, kIconCorner);
    }
    if (const QRectF dot = dotRect(); !dot.isEmpty()) {
        QColor red = kDotRed;
        red.setAlphaF(static_cast<float>(m_dotOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(red);
        painter.drawEllipse(dot);
    }
}

// The view is never shown, so neither the entry nor the pulse starts, and the dot is drawn at full
// opacity. At scale 2 the image has 296 × 44 pixels, and the device pixel ratio lets the painting
// go on in 148 × 22 units.
QImage MiniRecorderView::renderPreview(const Preview& preview, double scale, Clock& clock) {
    MiniRecorderView view(clock);
    view.setContentVisible(true);
    view.setActiveAppIcon(preview.appIcon);
    view.setLoadingModel(preview.isLoadingModel);
    view.setTranscribeStartDate(preview.transcribeStartDate);
    view.setRecordingState(preview.state);
    view.setAudioMeter(preview.meter);
    view.settle();
    QImage image(kSize * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    // Leaving out the window background keeps the corners around the pill transparent.
    view.QWidget::render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
