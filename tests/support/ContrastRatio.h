#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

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

// `colour` as it shows over an opaque `surface` (its opacity mixed in).
inline QColor over(const QColor& colour, const QColor& surface) {
    const double a = colour.alphaF();
    const auto mix = [a](float top, float bottom) {
        return static_cast<float>(static_cast<double>(top) * a + static_cast<double>(bottom) * (1 - a));
    };
    return QColor::fromRgbF(mix(colour.redF(), surface.redF()), mix(colour.greenF(), surface.greenF()),
                            mix(colour.blueF(), surface.blueF()));
}

// `area`, in a widget's logical pixels, as the pixels of its picture `image` (drawn at its device pixel
// ratio).
inline QRect imagePixels(const QImage& image, const QRect& area) {
    const qreal ratio = image.devicePixelRatio();
    return QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
}

// How many pixels of each colour `area` of `image` holds.
inline QHash<QRgb, int> colourCounts(const QImage& image, const QRect& area) {
    const QRect inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[image.pixel(x, y) | 0xff000000];
        }
    }
    return counts;
}

// The contrast of the pixel of `area` that stands out most from `surface`.
inline double strongestContrastOn(const QImage& image, const QRect& area, const QColor& surface) {
    const QHash<QRgb, int> counts = colourCounts(image, area);
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        best = std::max(best, contrastRatio(QColor(it.key()), surface));
    }
    return best;
}

// How well what is drawn in `area` of `image` stands out: the contrast of its strongest pixel against
// the area's most common colour (the background the text or shape sits on). For text, measure a large
// or bold run, whose strokes have pixels of the full text colour.
inline double strongestContrast(const QImage& image, const QRect& area) {
    const QHash<QRgb, int> counts = colourCounts(image, area);
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    return strongestContrastOn(image, area, QColor(background));
}

// How well what is drawn in `area` of `image` stands out where what is behind it changes (a gradient, a
// card's sheen): the contrast of its strongest pixel against each colour found `gap` pixels outside the
// area's left and right edges on its rows, the weakest of those. For text, its worst place on that
// background.
inline double strongestContrastOnSurroundings(const QImage& image, const QRect& area, int gap = 3) {
    QHash<QRgb, int> around;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (const int x : {area.left() - gap, area.right() + gap}) {
            if (image.rect().contains(x, y)) {
                ++around[image.pixel(x, y) | 0xff000000];
            }
        }
    }
    double weakest = around.isEmpty() ? 1 : 21;
    for (auto it = around.cbegin(); it != around.cend(); ++it) {
        weakest = std::min(weakest, strongestContrastOn(image, area, QColor(it.key())));
    }
    return weakest;
}

// How well the strokes of a text drawn in `area` of `image` stand out from `surface`: the contrast that a
// tenth of its inked pixels (those set apart from the surface at all) reach, not its one strongest pixel.
// Small and thin letters reach their colour at a few pixels only, and a desktop that smooths letters in
// another way (subpixel, slight hinting) draws those pixels fainter still: a colour that showed 4.9:1 at its
// strongest pixel here measured 4.1:1 there. Strokes that keep 4.5:1 over a tenth of their pixels read there.
inline double strokeContrastOn(const QImage& image, const QRect& area, const QColor& surface) {
    constexpr double kInked = 1.1;
    constexpr double kShare = 0.1;
    std::vector<double> inked;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const double contrast = contrastRatio(QColor(image.pixel(x, y) | 0xff000000), surface);
            if (contrast > kInked) {
                inked.push_back(contrast);
            }
        }
    }
    if (inked.empty()) {
        return 1;
    }
    std::sort(inked.begin(), inked.end(), std::greater<>());
    return inked[static_cast<std::size_t>(kShare * static_cast<double>(inked.size() - 1))];
}

// strokeContrastOn against the area's most common colour, the surface the text sits on.
inline double strokeContrast(const QImage& image, const QRect& area) {
    const QHash<QRgb, int> counts = colourCounts(image, area);
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    return strokeContrastOn(image, area, QColor(background));
}
