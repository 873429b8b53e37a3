#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

// WCAG colour measures for the tests of palettes and rendered pixels.

// Relative luminance, 0 (black) to 1 (white).
inline double relativeLuminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The contrast ratio of two colours, 1 to 21: 4.5:1 is asked of text, 3:1 of the parts of a control.
inline double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
