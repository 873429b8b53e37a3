/*
 * Works out the notices' fill and edge from one vivid orange of the given palette, differing only
 * in opacity.
 */
#include "ui/models/OrangePlate.h"

#include "ui/common/QVColors.h"

namespace OrangePlate {

QColor fill(const QPalette& palette) {
    return QVColors::withAlpha(QVColors::vivid(QVColors::Hue::orange, palette), 0.06);
}

QColor border(const QPalette& palette) {
    return QVColors::withAlpha(QVColors::vivid(QVColors::Hue::orange, palette), 0.20);
}

}  // namespace OrangePlate
