#include "ui/common/QVColors.h"

#include "ui/common/Appearance.h"

#include <QGuiApplication>

#include <array>

namespace QVColors {

namespace {

constexpr qreal kCardBorderOpacity = 0.8;
constexpr qreal kCardBorderSelectedOpacity = 0.4;

struct HueShades {
    QColor light;
    QColor dark;
};

// Indexed by Hue. Light shades are deep enough for small text on white; dark shades are lifted so
// they keep their contrast on the dark window.
const std::array<HueShades, 7> kHues = {{
    {QColor(0xe0, 0x3a, 0x31), QColor(0xff, 0x5a, 0x50)},  // red
    {QColor(0xe8, 0x85, 0x0c), QColor(0xff, 0xa3, 0x2e)},  // orange
    {QColor(0xd9, 0xaa, 0x00), QColor(0xff, 0xd2, 0x3f)},  // yellow
    {QColor(0x2a, 0xa8, 0x4a), QColor(0x3f, 0xd1, 0x63)},  // green
    {QColor(0x1f, 0x6f, 0xe5), QColor(0x4c, 0x93, 0xff)},  // blue
    {QColor(0x9b, 0x4d, 0xd6), QColor(0xc0, 0x7a, 0xf5)},  // purple
    {QColor(0x8a, 0x8a, 0x90), QColor(0x98, 0x98, 0x9f)},  // gray
}};

// Opacity of the window text for each tone, as the desktop's secondary and tertiary labels use.
constexpr std::array<qreal, 4> kToneOpacity = {1.0, 0.62, 0.40, 0.22};

}  // namespace

QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

QColor faded(QColor colour, qreal factor) {
    colour.setAlphaF(static_cast<float>(static_cast<qreal>(colour.alphaF()) * factor));
    return colour;
}

QColor cardBorder(const QPalette& palette) {
    return faded(Appearance::separatorColor(palette), kCardBorderOpacity);
}

QColor cardBorder() {
    return cardBorder(QGuiApplication::palette());
}

QColor cardBorderSelected(const QPalette& palette) {
    return withAlpha(accent(palette), kCardBorderSelectedOpacity);
}

QColor cardBorderSelected() {
    return cardBorderSelected(QGuiApplication::palette());
}

QColor cardFill(const QPalette& palette) {
    // A frosted plate: on light windows mostly white, on dark ones a faint lift over the window.
    return Appearance::isDark(palette) ? QColor(255, 255, 255, 14) : QColor(255, 255, 255, 170);
}

QColor cardSheenStart() {
    return QColor(255, 255, 255, qRound(0.08 * 255));
}

QColor cardSheenEnd() {
    return QColor(255, 255, 255, qRound(0.03 * 255));
}

QColor tone(Tone tone, const QPalette& palette) {
    return faded(palette.color(QPalette::WindowText), kToneOpacity[static_cast<std::size_t>(tone)]);
}

QColor tone(Tone toneValue) {
    return tone(toneValue, QGuiApplication::palette());
}

QColor hue(Hue hue, const QPalette& palette) {
    const HueShades& shades = kHues[static_cast<std::size_t>(hue)];
    return Appearance::isDark(palette) ? shades.dark : shades.light;
}

QColor hue(Hue hueValue) {
    return hue(hueValue, QGuiApplication::palette());
}

QColor sidebarBackground(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    return Appearance::isDark(palette) ? window.darker(118) : window.darker(104);
}

QColor accent(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QColor accent() {
    return accent(QGuiApplication::palette());
}

QColor accentForeground(const QPalette& palette) {
    const QColor plain = accent(palette);
    return Appearance::isDark(palette) ? plain.lighter(140) : plain;
}

}  // namespace QVColors
