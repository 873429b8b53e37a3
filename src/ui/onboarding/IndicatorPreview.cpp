#include "ui/onboarding/IndicatorPreview.h"

#include "indicators/MiniRecorderView.h"
#include "indicators/NotchRecorderView.h"
#include "indicators/TrayGlyph.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QPainter>

namespace {

// A voice at an ordinary speaking level, as the level bars show it.
constexpr AudioMeter kSpeaking{0.55, 0.7};
// The floating pill at three quarters of its size fits the card's preview.
constexpr double kPillScale = 0.7;
// The panel a tray sits in, and the slot its image takes at the panel's end.
constexpr double kPanelRadius = 4;
constexpr int kTraySlot = 22;
constexpr int kTrayInset = 6;
const QColor kPanel(0x2e, 0x34, 0x36);
// A moment of the live meter, the same each time it is drawn.
constexpr double kTrayTime = 1.7;
constexpr double kTrayLevel = 0.6;
// The top strip: a narrow notch area, its wings either side, drawn at this share of its size: a bar across
// most of the small screen's top edge, large enough to make out its dot, its time and its meter.
constexpr double kNotchWidth = 40;
constexpr double kStripScale = 0.45;
constexpr double kScreenRadius = 4;
constexpr double kIndicatorPreviewEdgeOpacity = 0.3;

}  // namespace

IndicatorPreview::IndicatorPreview(Kind kind, Clock& clock, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_clock(clock) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize IndicatorPreview::sizeHint() const {
    // The small screens grow with the words beside them, as the indicators themselves do.
    return {TextStyles::scaled(kWidth), TextStyles::scaled(kHeight)};
}

void IndicatorPreview::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        m_picture = QImage();
        update();
    }
}

QImage IndicatorPreview::picture(double scale) {
    if (!m_picture.isNull() && m_picture.devicePixelRatio() == scale) {
        return m_picture;
    }
    switch (m_kind) {
    case Kind::floatingPill: {
        MiniRecorderView::Preview preview;
        preview.meter = kSpeaking;
        m_picture = MiniRecorderView::renderPreview(preview, scale, m_clock);
        break;
    }
    case Kind::trayIcon: {
        const TrayFrame frame{
            .progress = 1, .time = kTrayTime, .level = kTrayLevel, .transcribing = false, .dark = true};
        m_picture = TrayGlyph::draw(frame, static_cast<int>(kTraySlot * scale));
        m_picture.setDevicePixelRatio(scale);
        break;
    }
    case Kind::topStrip: {
        NotchRecorderView::Preview preview;
        preview.meter = kSpeaking;
        preview.recordingStartDate = m_clock.wallNow();
        preview.notchWidth = kNotchWidth;
        m_picture = NotchRecorderView::renderPreview(preview, scale, m_clock);
        break;
    }
    }
    return m_picture;
}

void IndicatorPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn at the desktop font's scale, from pictures made at the density they are shown at.
    const double grow = TextStyles::scale();
    const double scale = devicePixelRatioF() * grow;
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor edge = QVColors::withAlpha(QVColors::tone(QVColors::Tone::secondary, palette()), kIndicatorPreviewEdgeOpacity);
    switch (m_kind) {
    case Kind::floatingPill: {
        // The pill floats on the screen by itself, as it does over other windows: drawn whole at the
        // screen's density, then set smaller.
        const QImage pill = picture(scale);
        const QSizeF size = QSizeF(pill.size()) / scale * kPillScale * grow;
        painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), pill);
        break;
    }
    case Kind::trayIcon: {
        // A slice of the desktop's panel with the tray at its end; its edge keeps it apart from a dark card.
        painter.setPen(QPen(edge, 1));
        painter.setBrush(kPanel);
        painter.drawRoundedRect(area, kPanelRadius, kPanelRadius);
        const QImage glyph = picture(scale);
        const double slot = kTraySlot * grow;
        painter.drawImage(QRectF(width() - kTrayInset * grow - slot, (height() - slot) / 2.0, slot, slot), glyph);
        break;
    }
    case Kind::topStrip: {
        // A small screen whose top edge the strip hangs from.
        painter.setPen(QPen(edge, 1));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(area, kScreenRadius, kScreenRadius);
        const QImage strip = picture(scale);
        const QSizeF size = QSizeF(strip.size()) / scale * kStripScale * grow;
        painter.save();
        painter.setClipPath([&] {
            QPainterPath clip;
            clip.addRoundedRect(area, kScreenRadius, kScreenRadius);
            return clip;
        }());
        painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, area.top()), size), strip);
        painter.restore();
        break;
    }
    }
}
