#include "ui/common/ControlMetrics.h"

#include "ui/common/TextStyle.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace ControlMetrics {

int pixelsOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

int grown(int designLength, const QFont& font, int designPixels) {
    return grown(designLength, pixelsOf(font), designPixels);
}

int grown(int designLength, int pixels, int designPixels) {
    pixels = std::max(pixels, designPixels);
    // Rounded up: a larger font never gets less of a share than the design's. The products are exact
    // in floating point, so a length at the design's font stays what it was.
    return static_cast<int>(std::ceil(static_cast<qreal>(designLength) * pixels / designPixels));
}

int besideText(int designLength, const QFont& font) {
    return std::max(TextStyles::scaled(designLength), grown(designLength, font, TextStyles::kDesignBodyPixels));
}

int height(int designHeight, const QFont& font, int designPixels) {
    QFont design = font;
    design.setPixelSize(designPixels);
    const int room = std::max(0, designHeight - QFontMetrics(design).height());
    return std::max(designHeight, QFontMetrics(font).height() + grown(room, font, designPixels));
}

}  // namespace ControlMetrics
