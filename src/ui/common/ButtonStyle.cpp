#include "ui/common/ButtonStyle.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/QuelvoxStyle.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QAbstractButton>

namespace ButtonStyle {

namespace {

// Inside an edge of `edge` pixels: the words stay put when the focus ring thickens the edge.
QString padding(Size size, int edge = 1) {
    const int down = (size == Size::small ? 2 : 5) + 1 - edge;
    const int across = (size == Size::small ? 7 : 14) + 1 - edge;
    return QStringLiteral("padding: %1px %2px;").arg(down).arg(across);
}

// The ring of the keyboard's focus, as the style draws it around every other control. A button styled
// here takes the focus from the keyboard only (a click does not leave a ring behind).
QString focusRing(QAbstractButton* button, Size size) {
    button->setFocusPolicy(Qt::TabFocus);
    return QStringLiteral("QAbstractButton:focus { border: %1px solid %2; %3 }")
        .arg(static_cast<int>(QuelvoxStyle::kFocusRingWidth))
        .arg(css(QuelvoxStyle::focusRingColor(button->palette())))
        .arg(padding(size, static_cast<int>(QuelvoxStyle::kFocusRingWidth)));
}

int fontPixels(Size size) {
    return TextStyles::pixelSize(size == Size::small ? TextStyle::callout : TextStyle::body);
}

}  // namespace

QString css(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(static_cast<double>(colour.alphaF()), 0, 'f', 3);
}

void bordered(QAbstractButton* button, Size size, bool destructive) {
    const QPalette palette = button->palette();
    const QColor fill = palette.color(QPalette::Button);
    const QColor text = destructive ? QVColors::hue(QVColors::Hue::red, palette) : palette.color(QPalette::ButtonText);
    const QColor disabled = QVColors::withAlpha(palette.color(QPalette::ButtonText), 0.35);
    const QColor hovered = QVColors::mixed(fill, text, 0.06);
    const QColor pressed = QVColors::mixed(fill, text, 0.14);
    button->setStyleSheet(QStringLiteral("QAbstractButton { background: %1; color: %2; border: 1px solid %3; "
                                         "border-radius: 5px; font-size: %4px; %5 }"
                                         "QAbstractButton:hover { background: %6; }"
                                         "QAbstractButton:pressed { background: %7; }"
                                         "QAbstractButton:disabled { color: %8; }")
                              .arg(css(fill), css(text), css(QVColors::controlEdge(palette)))
                              .arg(fontPixels(size))
                              .arg(padding(size), css(hovered), css(pressed), css(disabled)) +
                          focusRing(button, size));
}

void prominent(QAbstractButton* button, const QColor& tint, Size size) {
    const QColor disabled = QVColors::withAlpha(tint, 0.4);
    // A border in the plate's own colour, which the focus ring takes over: the words do not move.
    button->setStyleSheet(
        QStringLiteral("QAbstractButton { background: %1; color: white; border: 1px solid %1; "
                       "border-radius: 5px; font-size: %2px; %3 }"
                       "QAbstractButton:hover { background: %4; border-color: %4; }"
                       "QAbstractButton:pressed { background: %5; border-color: %5; }"
                       "QAbstractButton:disabled { background: %6; border-color: transparent; "
                       "color: rgba(255, 255, 255, 0.7); }")
            .arg(css(tint))
            .arg(fontPixels(size))
            .arg(padding(size), css(tint.lighter(110)), css(tint.darker(115)), css(disabled)) +
        focusRing(button, size));
}

void prominent(QAbstractButton* button, const QColor& tint, Size size, const QString& symbol) {
    prominent(button, tint, size);
    const int pixels = fontPixels(size);
    button->setIcon(Symbol::icon(symbol, Qt::white));
    button->setIconSize(QSize(pixels, pixels));
}

void plain(QAbstractButton* button) {
    button->setStyleSheet(QStringLiteral("QAbstractButton { background: transparent; border: none; padding: 0; }"));
}

}  // namespace ButtonStyle
