#pragma once

#include <QColor>

#include <cstdlib>

// How far apart two colours are, summed over the channels: a pixel read back from a render is compared
// with a tolerance, since antialiasing and blending move it a little.
inline int colourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}
