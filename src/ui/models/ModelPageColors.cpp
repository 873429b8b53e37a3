/*
 * Answers each colour request along one of two paths. Cyan is served from the constants here,
 * while the other names go through sharedHue() to the shared QVColors tables.
 */
#include "ui/models/ModelPageColors.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"

namespace ModelPageColors {

namespace {

// Cyan has no shared hue: its own shades, bright for the bars, deep for white text.
const QColor kCyanLight(0x14, 0xa8, 0xc8);
const QColor kCyanDark(0x5a, 0xd8, 0xf0);
const QColor kCyanText(0x0d, 0x6d, 0x82);
const QColor kCyanSolid(0x0d, 0x6d, 0x82);

// Callers take cyan out first, since it has no counterpart among the shared hues.
QVColors::Hue sharedHue(ModelPageColor color) {
    switch (color) {
    case ModelPageColor::green:
        return QVColors::Hue::green;
    case ModelPageColor::blue:
        return QVColors::Hue::blue;
    case ModelPageColor::orange:
        return QVColors::Hue::orange;
    case ModelPageColor::red:
        return QVColors::Hue::red;
    case ModelPageColor::yellow:
        return QVColors::Hue::yellow;
    case ModelPageColor::cyan:
        break;
    }
    // Reached only for cyan or a value outside the enum; it keeps a return on every path.
    return QVColors::Hue::blue;
}

}  // namespace

QColor color(ModelPageColor color, const QPalette& palette) {
    if (color == ModelPageColor::cyan) {
        // Dark appearance uses one cyan for text and fills alike; only light appearance tells the
        // two apart.
        return Appearance::isDark(palette) ? kCyanDark : kCyanText;
    }
    return QVColors::hue(sharedHue(color), palette);
}

QColor fill(ModelPageColor color, const QPalette& palette) {
    if (color == ModelPageColor::cyan) {
        return Appearance::isDark(palette) ? kCyanDark : kCyanLight;
    }
    return QVColors::vivid(sharedHue(color), palette);
}

// Takes no palette: cyan's deep shade is the same in light and dark.
QColor solid(ModelPageColor color) {
    return color == ModelPageColor::cyan ? kCyanSolid : QVColors::solid(sharedHue(color));
}

}  // namespace ModelPageColors
