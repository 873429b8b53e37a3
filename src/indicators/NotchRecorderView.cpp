/*
 * Paints the strip from state pushed in through the setters, and emits contentHeightChanged when
 * its window may need another height. Between those pushes the hover animation moves
 * m_hoverProgress, from which the painted heights follow, the pulse moves the dot's opacity, and
 * the ticker refreshes the elapsed time. Pulse and ticker run only while the view is visible and
 * recording, but the start date outlives hiding. contentHeight() is the room to reserve and
 * stripHeight() what is painted at this moment, so the window can be taller than the strip during
 * an animation.
 */
#include "indicators/NotchRecorderView.h"

#include "indicators/NotchShape.h"
#include "indicators/ProcessingStatusDisplay.h"
#include "indicators/RecorderStatusDisplay.h"
#include "indicators/TabularText.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/TextStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <cmath>

namespace {

constexpr double kBottomCornerRadius = 10;
constexpr double kNotchIconCorner = 3;
constexpr double kDotLow = 0.3;
constexpr int kDotPulseMs = 800;
constexpr int kElapsedPixels = 11;
// As large as the recording time beside it, and growing with the desktop font like it.
constexpr int kModelPixels = 11;
constexpr float kModelOpacity = 0.7F;
constexpr qint64 kOrangeFrom = 60;
constexpr qint64 kRedFrom = 120;
constexpr int kAbbreviationLength = 6;
const QColor kNotchDotRed(255, 59, 48);
const QColor kOrange(255, 149, 0);

}  // namespace

NotchRecorderView::NotchRecorderView(double notchWidth, double menuBarHeight, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_clock(clock),
      m_notchWidth(notchWidth),
      m_menuBarHeight(menuBarHeight),
      m_display(new RecorderStatusDisplay(clock, this)),
      m_ticker(clock, this, [this](const QDateTime& tick) { refreshElapsed(tick); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    m_display->setMenuBarHeight(menuBarHeight);
    m_display->hide();

    m_hover.setDuration(kHoverMs);
    m_hover.setEasingCurve(MotionCurves::easeInOut());
    connect(&m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverProgress = value.toDouble();
        relayout();
    });
    // When a collapse ends, progress is 0 and contentHeight() drops to the bare strip, so this is
    // the moment the window may shrink.
    connect(&m_hover, &QVariantAnimation::finished, this, [this] { Q_EMIT contentHeightChanged(); });

    m_pulse.setStartValue(0.0);
    m_pulse.setEndValue(1.0);
    // One loop holds both legs, fading out and back in, so it lasts 1600 ms.
    m_pulse.setDuration(2 * kDotPulseMs);
    m_pulse.setLoopCount(-1);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        // Folds the linear 0 to 1 run into a triangle: t 0.25 gives 0.5, t 0.5 gives 1 and t 0.75
        // gives 0.5 again. The opacity thus falls from 1.0 to 0.3 at 800 ms and is back at 1.0
        // when the loop restarts, without a jump.
        const double leg = t < 0.5 ? t * 2 : (1 - t) * 2;
        m_dotOpacity = 1.0 - (1.0 - kDotLow) * MotionCurves::easeInOut().valueForProgress(leg);
        update();
    });
    relayout();
}

// No model gives an empty string, and an empty abbreviation is what suppresses the hover line in
// stripHeight(), contentHeight() and paintEvent(). Skipping empty parts keeps doubled or trailing
// spaces from counting as words, and a single word shorter than six characters comes back whole.
QString NotchRecorderView::modelAbbreviation(const std::optional<QString>& displayName) {
    if (!displayName) {
        return {};
    }
    const QStringList pieces = displayName->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() >= 2) {
        return pieces.last();
    }
    return displayName->left(kAbbreviationLength);
}

QString NotchRecorderView::modelLine() const {
    // Within the strip's straight part, clear of its flared corners.
    const double room = width() - 2 * (kBottomCornerRadius + kLeftPadding);
    // Has to be the font paintEvent() draws the line with, or the fit is measured wrongly. In a
    // strip 360 wide the room is 360 - 2 * 26 = 308.
    const QFontMetricsF metrics(TextStyles::systemFont(kModelPixels, QFont::Medium));
    return metrics.horizontalAdvance(m_modelName) <= room ? m_modelName : m_modelAbbreviation;
}

QString NotchRecorderView::elapsedText(qint64 seconds) {
    return ProcessingStatusDisplay::clockText(seconds);
}

QColor NotchRecorderView::elapsedColor(qint64 seconds) {
    // Tested from the highest limit down: 119 seconds is still orange, 120 is red.
    if (seconds >= kRedFrom) {
        return kNotchDotRed;
    }
    if (seconds >= kOrangeFrom) {
        return kOrange;
    }
    return QColor::fromRgbF(1, 1, 1, 0.8F);
}

QColor NotchRecorderView::elapsedColor() const {
    return elapsedColor(m_elapsedSeconds);
}

void NotchRecorderView::setRecordingState(RecordingState state) {
    // The first state a view receives is its baseline, not a change, so it starts no recording
    // time. Repeating the current state does not restart the time either.
    const bool changed = m_hasState && state != m_state;
    m_hasState = true;
    m_state = state;
    m_display->setCurrentState(state);
    if (changed) {
        if (state == RecordingState::recording) {
            m_recordingStartDate = m_clock.wallNow();
            // A hidden view only notes the start date; showEvent() starts the pulse and the ticker
            // later, and the time shown then still counts from the real start.
            if (isVisible()) {
                m_pulse.start();
                m_ticker.start(std::chrono::seconds(1), m_clock.wallNow());
            }
        } else {
            m_recordingStartDate.reset();
            m_pulse.stop();
            // Stopping the pulse leaves the opacity wherever the fade was, so it is put back to
            // full.
            m_dotOpacity = 1.0;
            m_ticker.stop();
        }
    }
    refreshElapsed(m_clock.wallNow());
    update();
}

void NotchRecorderView::refreshElapsed(const QDateTime& now) {
    // Cuts to whole seconds, so 59,999 ms counts as 59. The wall clock can be set back during a
    // recording, and the lower bound of 0 then avoids a negative time.
    m_elapsedSeconds = m_recordingStartDate ? std::max<qint64>(0, m_recordingStartDate->msecsTo(now) / 1000) : 0;
    QString text = elapsedText(m_elapsedSeconds);
    // The seconds are stored in any case, but a repaint is asked for only when the text differs. A
    // new colour needs no check of its own, since it comes with a new second and so with new text.
    if (text != m_elapsed) {
        m_elapsed = std::move(text);
        update();
    }
}

void NotchRecorderView::setAudioMeter(const AudioMeter& meter) {
    m_display->setAudioMeter(meter);
}

void NotchRecorderView::setLoadingModel(bool loading) {
    m_display->setLoadingModel(loading);
}

void NotchRecorderView::setTranscribeStartDate(std::optional<QDateTime> date) {
    m_display->setTranscribeStartDate(std::move(date));
}

void NotchRecorderView::setActiveAppIcon(const QIcon& icon) {
    m_appIcon = icon;
    update();
}

void NotchRecorderView::setModelDisplayName(std::optional<QString> displayName) {
    const QString abbreviation = modelAbbreviation(displayName);
    const QString name = displayName.value_or(QString()).simplified();
    if (abbreviation == m_modelAbbreviation && name == m_modelName) {
        return;
    }
    m_modelName = name;
    // The hovered strip holds the line only when there is a name to show.
    const bool lineChanges = abbreviation.isEmpty() != m_modelAbbreviation.isEmpty();
    // Assigned before the signal, because a directly connected slot calls contentHeight(), which
    // reads it. Swapping one model name for another keeps the height and needs only the repaint.
    m_modelAbbreviation = abbreviation;
    if (lineChanges) {
        Q_EMIT contentHeightChanged();
    }
    update();
}

void NotchRecorderView::setMetrics(double notchWidth, double menuBarHeight) {
    m_notchWidth = notchWidth;
    m_menuBarHeight = menuBarHeight;
    m_display->setMenuBarHeight(menuBarHeight);
    relayout();
    Q_EMIT contentHeightChanged();
}

void NotchRecorderView::setContentVisible(bool visible) {
    m_contentVisible = visible;
    m_display->setVisible(visible);
    update();
}

void NotchRecorderView::setHovering(bool hovering) {
    if (hovering == m_isHovering) {
        return;
    }
    m_isHovering = hovering;
    m_hover.stop();
    // Starts from the present progress, so a pointer that leaves at 0.6 collapses the strip from
    // 0.6 instead of jumping to full size first.
    m_hover.setStartValue(m_hoverProgress);
    m_hover.setEndValue(hovering ? 1.0 : 0.0);
    if (hovering) {
        Q_EMIT contentHeightChanged();  // grow the window first, shrink it after the animation
    }
    if (isVisible()) {
        m_hover.start();
    } else {
        // Without a visible window there is nothing to animate, so the end state applies at once.
        // renderPreview() gets its hovered look this way.
        m_hoverProgress = hovering ? 1.0 : 0.0;
        relayout();
        Q_EMIT contentHeightChanged();
    }
}

double NotchRecorderView::wingsHeight() const {
    return m_menuBarHeight + kHoverGrowth * m_hoverProgress;
}

// With a bar of 24, a model line of 17.5 and progress 0.5, the wings take 26 and the strip 26 +
// 8.75 = 34.75.
double NotchRecorderView::stripHeight() const {
    const double line = m_modelAbbreviation.isEmpty() ? 0.0 : modelLineHeight();
    return wingsHeight() + line * m_hoverProgress;
}

double NotchRecorderView::modelLineHeight() const {
    return 2 * kModelLineGap + QFontMetricsF(TextStyles::systemFont(kModelPixels, QFont::Medium)).height();
}

int NotchRecorderView::contentHeight() const {
    // Stays at full size until a collapse has reached 0, since a smaller window would cut off the
    // strip still being painted. With a bar of 24 and a line of 17.5 this gives 45.5, rounded up
    // to 46, against 24 at rest.
    const bool hovered = m_isHovering || m_hoverProgress > 0;
    const double line = m_modelAbbreviation.isEmpty() ? 0.0 : modelLineHeight();
    return static_cast<int>(std::ceil(m_menuBarHeight + (hovered ? kHoverGrowth + line : 0)));
}

void NotchRecorderView::settle() {
    if (m_hover.state() == QAbstractAnimation::Running) {
        // Jumping to the end delivers the last value and the finished signal, so layout and window
        // height follow as after a normal run.
        m_hover.setCurrentTime(m_hover.duration());
    }
    m_display->settle();
}

void NotchRecorderView::relayout() {
    const double right = width() - kRightPadding;
    // Wider with a larger desktop font, so that "Transcribing" grows as other text does instead of being
    // fitted back to its design size; the strip's black middle has the room.
    const int statusWidth = TextStyles::scaled(static_cast<int>(kStatusWidth));
    // Anchored at the right and only as tall as the wings' row, which keeps the display clear of
    // the model line. At width 360 and an unscaled 120 it spans x 216 to 336.
    m_display->setGeometry(static_cast<int>(std::lround(right)) - statusWidth, 0, statusWidth,
                           static_cast<int>(std::lround(wingsHeight())));
    update();
}

void NotchRecorderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void NotchRecorderView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovering(true);
}

void NotchRecorderView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovering(false);
}

void NotchRecorderView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Resumes a recording that began, or went on, while the view was hidden.
    if (m_state == RecordingState::recording && m_recordingStartDate) {
        m_pulse.start();
        m_ticker.start(std::chrono::seconds(1), m_clock.wallNow());
    }
}

void NotchRecorderView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_pulse.stop();
    m_ticker.stop();
}

void NotchRecorderView::paintEvent(QPaintEvent*) {
    if (!m_contentVisible) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF strip(0, 0, width(), stripHeight());
    painter.fillPath(NotchShape{kBottomCornerRadius}.path(strip), Qt::black);

    if (m_state == RecordingState::recording) {
        double x = kLeftPadding;
        const double centreY = wingsHeight() / 2.0;
        if (!m_appIcon.isNull()) {
            const QRectF icon(x, centreY - kIconSize / 2, kIconSize, kIconSize);
            // The rounded clip must not outlast the icon, or it would hide the time drawn after
            // it.
            painter.save();
            QPainterPath clip;
            clip.addRoundedRect(icon, kNotchIconCorner, kNotchIconCorner);
            painter.setClipPath(clip);
            m_appIcon.paint(&painter, icon.toRect());
            painter.restore();
            x += kIconSize + kWingSpacing;
        } else {
            QColor red = kNotchDotRed;
            red.setAlphaF(static_cast<float>(m_dotOpacity));
            painter.setPen(Qt::NoPen);
            painter.setBrush(red);
            painter.drawEllipse(QRectF(x, centreY - kDotSize / 2, kDotSize, kDotSize));
            x += kDotSize + kWingSpacing;
        }
        const QFont font = TextStyles::systemFont(kElapsedPixels, QFont::Medium, FontDesign::monospaced);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(elapsedColor());
        // The row is 64 wide after its padding; the text is cut there, as the wing is.
        painter.save();
        painter.setClipRect(QRectF(kLeftPadding, 0, kLeftWing, strip.height()));
        // The y value is a row centred on the wings and then lowered by the ascent, which gives
        // the text's baseline.
        TabularText::draw(painter, QPointF(x, centreY - metrics.height() / 2 + metrics.ascent()), m_elapsed);
        painter.restore();
    }

    if (m_hoverProgress > 0 && !m_modelAbbreviation.isEmpty()) {
        const QFont font = TextStyles::systemFont(kModelPixels, QFont::Medium);
        const QFontMetricsF metrics(font);
        painter.setOpacity(m_hoverProgress);
        painter.setFont(font);
        // White at 0.7: at half, the thin strokes of letters this small came out at 4.1:1 on the black.
        painter.setPen(QColor::fromRgbF(1, 1, 1, kModelOpacity));
        // Inside the strip, under the wings, which it grows to hold; it slides down with the growth.
        painter.setClipRect(strip);
        // With text 13 high over a bar of 24, the top goes from 24 + 2 - 13 = 13 at the start to
        // 28 + 2 = 30 at full hover.
        const double top = wingsHeight() + kModelLineGap - (1 - m_hoverProgress) * metrics.height();
        painter.drawText(QRectF(0, top, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, modelLine());
    }
}

QImage NotchRecorderView::renderPreview(const Preview& preview, double scale, Clock& clock) {
    NotchRecorderView view(preview.notchWidth, preview.menuBarHeight, clock);
    view.setContentVisible(true);
    view.setActiveAppIcon(preview.appIcon);
    view.setModelDisplayName(preview.modelDisplayName);
    view.setLoadingModel(preview.isLoadingModel);
    view.setTranscribeStartDate(preview.transcribeStartDate);
    view.setRecordingState(preview.state);
    // Set directly, after the state, because the first setRecordingState() call leaves the date
    // empty. The time computed there was therefore 0 and has to be refreshed.
    view.m_recordingStartDate = preview.recordingStartDate;
    view.refreshElapsed(clock.wallNow());
    view.setAudioMeter(preview.meter);
    view.setHovering(preview.hovering);
    view.settle();
    // Measured after the hover state is applied, since contentHeight() depends on it.
    const QSize size(static_cast<int>(preview.notchWidth) + 160, view.contentHeight());
    view.resize(size);
    view.settle();
    // Physical pixels: 360 by 46 at scale 2 makes an image of 720 by 92, while the device pixel
    // ratio lets the painting stay in logical units.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    // Leaves out the window background, so the area outside the flares and corners stays
    // transparent.
    view.QWidget::render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
