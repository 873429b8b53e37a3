#include "ui/common/ButtonStyle.h"

#include "ui/common/Appearance.h"
#include "ui/common/ControlMetrics.h"
#include "ui/common/QVColors.h"
#include "ui/common/QuelvoxStyle.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QAbstractButton>
#include <QApplication>

#include <optional>

namespace ButtonStyle {

namespace {

constexpr qreal kDisabledEdgeFade = 0.5;
constexpr qreal kDisabledTextOpacity = 0.35;

TextStyle labelStyle(Size size) {
    return size == Size::small ? TextStyle::callout : TextStyle::body;
}

int fontPixels(Size size) {
    return TextStyles::pixelSize(labelStyle(size));
}

// The room around the label at the design's font, grown with the desktop's font: larger words keep the
// same share of air to the edge instead of touching it. Inside an edge of `edge` pixels: the words stay
// put when the focus ring thickens the edge.
QString padding(Size size, int edge = 1) {
    const QFont label = TextStyles::font(labelStyle(size));
    const int design = TextStyles::designPixels(labelStyle(size));
    const int down = ControlMetrics::grown(size == Size::small ? 2 : 5, label, design) + 1 - edge;
    const int across = ControlMetrics::grown(size == Size::small ? 7 : 14, label, design) + 1 - edge;
    return QStringLiteral("padding: %1px %2px;").arg(down).arg(across);
}

// The ring of the keyboard's focus, as the style draws it around every other control (`ring`: in its
// place, where that colour would not show). A button styled here takes the focus from the keyboard only
// (a click does not leave a ring behind).
QString focusRing(QAbstractButton* button, const QPalette& palette, Size size, std::optional<QColor> ring = {}) {
    button->setFocusPolicy(Qt::TabFocus);
    return QStringLiteral("QAbstractButton:focus { border: %1px solid %2; %3 }")
        .arg(static_cast<int>(QuelvoxStyle::kFocusRingWidth))
        .arg(css(ring.value_or(QuelvoxStyle::focusRingColor(palette))))
        .arg(padding(size, static_cast<int>(QuelvoxStyle::kFocusRingWidth)));
}

// The palette a button has before any style sheet of its own: its parent's, or the application's where
// there is no parent or the parent's palette holds its own style sheet's colours (Qt passes a palette on
// the same way). A button once styled keeps its sheet's colours in its own palette, which would carry the
// old appearance into a restyle after an appearance change.
QPalette surroundingPalette(const QAbstractButton* button) {
    const QWidget* parent = button->parentWidget();
    if (parent != nullptr && !parent->testAttribute(Qt::WA_StyleSheet)) {
        return parent->palette();
    }
    return QApplication::palette(button);
}

}  // namespace

QString css(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(static_cast<double>(colour.alphaF()), 0, 'f', 3);
}

QColor disabledFill(const QPalette& palette) {
    return palette.color(QPalette::Button);
}

QColor disabledEdge(const QPalette& palette) {
    return QVColors::faded(QVColors::controlEdge(palette), kDisabledEdgeFade);
}

QColor disabledText(const QPalette& palette) {
    return QVColors::withAlpha(palette.color(QPalette::ButtonText), kDisabledTextOpacity);
}

void bordered(QAbstractButton* button, Size size, bool destructive) {
    bordered(button, surroundingPalette(button), size, destructive);
}

void bordered(QAbstractButton* button, const QPalette& palette, Size size, bool destructive) {
    const QColor fill = palette.color(QPalette::Button);
    const QColor text = destructive ? QVColors::hue(QVColors::Hue::red, palette) : palette.color(QPalette::ButtonText);
    const QColor disabled = disabledText(palette);
    const QColor hovered = QVColors::mixed(fill, text, 0.06);
    const QColor pressed = QVColors::mixed(fill, text, 0.14);
    button->setStyleSheet(
        QStringLiteral("QAbstractButton { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 5px; font-size: %4px; %5 }"
                       "QAbstractButton:hover { background: %6; }"
                       "QAbstractButton:pressed { background: %7; }"
                       "QAbstractButton:disabled { color: %8; border-color: %9; }")
            .arg(css(fill), css(text), css(QVColors::controlEdge(palette)))
            .arg(fontPixels(size))
            .arg(padding(size), css(hovered), css(pressed), css(disabled), css(disabledEdge(palette))) +
        focusRing(button, palette, size));
}

void prominent(QAbstractButton* button, const QColor& tint, Size size) {
    prominent(button, surroundingPalette(button), tint, size);
}

void prominent(QAbstractButton* button, const QPalette& palette, const QColor& tint, Size size) {
    // A border in the plate's own colour, which the focus ring takes over: the words do not move.
    button->setStyleSheet(QStringLiteral("QAbstractButton { background: %1; color: white; border: 1px solid %1; "
                                         "border-radius: 5px; font-size: %2px; %3 }"
                                         "QAbstractButton:hover { background: %4; border-color: %4; }"
                                         "QAbstractButton:pressed { background: %5; border-color: %5; }"
                                         "QAbstractButton:disabled { background: %6; border-color: %7; color: %8; }")
                              .arg(css(tint))
                              .arg(fontPixels(size))
                              .arg(padding(size), css(tint.lighter(110)), css(tint.darker(115)),
                                   css(disabledFill(palette)), css(disabledEdge(palette)), css(disabledText(palette))) +
                          // The accent ring would vanish into an accent fill.
                          focusRing(button, palette, size, QuelvoxStyle::focusRingOnFillColor(palette)));
}

void prominent(QAbstractButton* button, const QColor& tint, Size size, const QString& symbol) {
    prominent(button, surroundingPalette(button), tint, size, symbol);
}

void prominent(QAbstractButton* button, const QPalette& palette, const QColor& tint, Size size, const QString& symbol) {
    prominent(button, palette, tint, size);
    const int pixels = fontPixels(size);
    // Its symbol fades with its words when it cannot be pressed.
    QIcon icon = Symbol::icon(symbol, Qt::white);
    const QIcon faded = Symbol::icon(symbol, disabledText(palette));
    for (const QSize& each : faded.availableSizes()) {
        icon.addPixmap(faded.pixmap(each), QIcon::Disabled);
    }
    button->setIcon(icon);
    button->setIconSize(QSize(pixels, pixels));
}

void plain(QAbstractButton* button) {
    button->setStyleSheet(QStringLiteral("QAbstractButton { background: transparent; border: none; padding: 0; }"));
}

}  // namespace ButtonStyle
