#include "ui/models/ModelPageColors.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"

namespace ModelPageColors {

QColor color(ModelPageColor color, const QPalette& palette) {
    switch (color) {
    case ModelPageColor::green:
        return QVColors::hue(QVColors::Hue::green, palette);
    case ModelPageColor::blue:
        return QVColors::hue(QVColors::Hue::blue, palette);
    case ModelPageColor::orange:
        return QVColors::hue(QVColors::Hue::orange, palette);
    case ModelPageColor::red:
        return QVColors::hue(QVColors::Hue::red, palette);
    case ModelPageColor::yellow:
        return QVColors::hue(QVColors::Hue::yellow, palette);
    case ModelPageColor::cyan:
        return Appearance::isDark(palette) ? QColor(0x5a, 0xd8, 0xf0) : QColor(0x14, 0xa8, 0xc8);
    }
    return QVColors::tone(QVColors::Tone::secondary, palette);
}

}  // namespace ModelPageColors
