#include "ui/main/MenuSelectorButton.h"

#include "ui/common/DownChevron.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"
#include "ui/main/MenuRow.h"

#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kHoverOpacity = 0.14;
constexpr qreal kCornerRadius = 5;

}  // namespace

MenuSelectorButton::MenuSelectorButton(QMenu* menu, QWidget* parent) : QToolButton(parent) {
    setMenu(menu);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setFont(TextStyles::systemFont(kPixels));
    // The symbols of the popup have one size, the rows', growing with a larger desktop font.
    const int symbol = MenuRow::symbolPixels();
    setIconSize(QSize(symbol, symbol));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(menu->title());
    setAccessibleName(menu->title());
}

// The chevron and the room around it grow with the title at a larger desktop font: at the design's size
// they were a speck two pixels from a title of 16.
QSize MenuSelectorButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int symbol = iconSize().width();
    const int gap = TextStyles::scaled(kGap);
    const int width = static_cast<int>(std::ceil(titleLeft())) + metrics.horizontalAdvance(text()) + gap +
                      TextStyles::scaled(kChevronWidth) + kPaddingX;
    return {width, std::max(metrics.height(), symbol) + 2 * kPaddingY};
}

void MenuSelectorButton::alignWithMenuRows() {
    m_alignedWithRows = true;
    updateGeometry();
    update();
}

QRectF MenuSelectorButton::symbolRect() const {
    const qreal side = iconSize().width();
    const qreal middle = height() / 2.0;
    if (m_alignedWithRows) {
        const qreal centre = kPaddingX + MenuRow::symbolColumn() / 2.0;
        return {centre - side / 2.0, middle - side / 2.0, side, side};
    }
    return {static_cast<qreal>(kPaddingX), middle - side / 2.0, side, side};
}

qreal MenuSelectorButton::titleLeft() const {
    if (m_alignedWithRows) {
        return kPaddingX + MenuRow::symbolColumn() + MenuRow::kSpacing;
    }
    return kPaddingX + iconSize().width() + TextStyles::scaled(kGap);
}

QRectF MenuSelectorButton::chevronRect() const {
    const QSizeF chevron = DownChevron::size(TextStyles::scaled(kChevronWidth));
    return {width() - kPaddingX - chevron.width(), (height() - chevron.height()) / 2.0, chevron.width(),
            chevron.height()};
}

void MenuSelectorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    // The keyboard's focus shows, a focus the popup gave it on opening does not: it would read as chosen.
    const bool keyboardFocus = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (isEnabled() && (underMouse() || isDown() || keyboardFocus)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QVColors::withAlpha(QVColors::accent(colours), kHoverOpacity));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    }
    const QColor ink = isEnabled() ? QVColors::tone(QVColors::Tone::primary, colours)
                                   : colours.color(QPalette::Disabled, QPalette::WindowText);
    // Symbol, title and chevron share the middle line of the button.
    icon().paint(&painter, symbolRect().toAlignedRect(), Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const qreal gap = TextStyles::scaled(kGap);
    const qreal textLeft = titleLeft();
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRectF(textLeft, 0, chevronRect().left() - gap - textLeft, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    DownChevron::paint(painter, chevronRect(), QVColors::tone(QVColors::Tone::secondary, colours));
}
