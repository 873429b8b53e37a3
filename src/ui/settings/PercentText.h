#pragma once

#include <QString>

// A level of 0…1 as the percentage the user reads.
namespace PercentText {

// The fraction dropped ("29%"). A level stored through a float or read back from the sound server sits a
// hair below the number it was set to (0.29 comes back as 0.2899…); the small lift keeps that from reading
// one less, while 0.999 still reads 99%.
QString wholeDown(double level);
// Rounded to the nearest, halves away from zero: 0.125 reads 13%.
QString nearest(double level);

}  // namespace PercentText
