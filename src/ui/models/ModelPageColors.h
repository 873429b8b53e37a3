#pragma once

#include "ui/models/ModelCardContent.h"

#include <QColor>
#include <QPalette>

// The named colours of the models page in the current appearance: the shared hues, and a cyan that
// only the accuracy bars use.
namespace ModelPageColors {

QColor color(ModelPageColor color, const QPalette& palette);

}  // namespace ModelPageColors
