#pragma once

#include "ui/models/ModelCardContent.h"

#include <QColor>
#include <QPalette>

// The named colours of the models page in the current appearance: the shared hues, and a cyan that
// only the accuracy bars use. Each in the three uses the shared colours know: text and symbols, bright
// fills (bars, strips, tints) and deep fills under white text (the "Active" pill, "Select").
namespace ModelPageColors {

QColor color(ModelPageColor color, const QPalette& palette);
QColor fill(ModelPageColor color, const QPalette& palette);
QColor solid(ModelPageColor color);

}  // namespace ModelPageColors
