/*
 * Draws a rounded plate with a symbol and label in one tint, sized to fit its contents. setStatus
 * stores the style; sizeHint and paintEvent then each measure it afresh from the widget's font and
 * the same scaled paddings, so a change to one's horizontal arithmetic needs the same change in
 * the other.
 */
#include "ui/history/StatusBadge.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPaddingHorizontal = 8;
constexpr int kPaddingVertical = 4;
constexpr int kBadgeSpacing = 4;
constexpr qreal kBadgeRadius = 6;
constexpr qreal kFillOpacity = 0.1;

// The room around the words grows with them.
int paddingHorizontal() {
    return TextStyles::scaled(kPaddingHorizontal);
}

int spacing() {
    return TextStyles::scaled(kBadgeSpacing);
}

}  // namespace

StatusBadge::StatusBadge(QWidget* parent) : QWidget(parent) {
    setFont(TextStyles::font(TextStyle::subheadline));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The label sets the width, so the layout must ask for the size again; the explicit repaint covers
// a new tone or symbol that leaves the size unchanged.
void StatusBadge::setStatus(const TranscriptionStatusStyle& style) {
    m_style = style;
    updateGeometry();
    update();
}

QColor StatusBadge::colour() const {
    switch (m_style.tone) {
    case TranscriptionStatusStyle::Tone::green:
        return QVColors::hue(QVColors::Hue::green, palette());
    case TranscriptionStatusStyle::Tone::red:
        return QVColors::hue(QVColors::Hue::red, palette());
    case TranscriptionStatusStyle::Tone::orange:
        return QVColors::hue(QVColors::Hue::orange, palette());
    // Leaves the switch for the return below, which also catches a value outside the enum.
    case TranscriptionStatusStyle::Tone::secondary:
        break;
    }
    return QVColors::tone(QVColors::Tone::secondary, palette());
}

QSize StatusBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    const int symbol = metrics.ascent();
    // With paddings of 8 and 4, spacing 4, ascent 12, font height 15 and a 50-pixel label: 16 + 12
    // + 4 + 50 = 82 wide, 8 + 15 = 23 high.
    return {2 * paddingHorizontal() + symbol + spacing() + metrics.horizontalAdvance(m_style.label),
            2 * TextStyles::scaled(kPaddingVertical) + metrics.height()};
}

void StatusBadge::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = colour();
    const QColor fill = QVColors::withAlpha(tint, kFillOpacity);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), kBadgeRadius, kBadgeRadius);
    painter.fillPath(plate, fill);
    const QFontMetrics metrics(font());
    const int symbol = metrics.ascent();
    // Dividing by 2.0 keeps the half pixel: a 12-pixel symbol in a height of 23 starts at 5.5.
    Symbol::paint(painter, m_style.symbol, QRectF(paddingHorizontal(), (height() - symbol) / 2.0, symbol, symbol),
                  tint);
    painter.setPen(tint);
    painter.drawText(QRect(paddingHorizontal() + symbol + spacing(), 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_style.label);
}
