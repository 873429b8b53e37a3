#include "ui/common/ComboBoxGeometry.h"

#include "ui/common/ControlMetrics.h"
#include "ui/common/DownChevron.h"
#include "ui/common/TextStyle.h"

#include <algorithm>
#include <cmath>

namespace ComboBoxGeometry {

namespace {

// At the design's body size: air from the edge to the words, from the words to the arrow, and after it.
constexpr int kPaddingX = 8;
constexpr int kArrowGap = 6;
// The arrow's width as a share of the words' size.
constexpr qreal kChevronShare = 0.72;
// The frame's line above and below the words.
constexpr int kFrameY = 2;

// A design length beside words of `fontPixels`: in proportion, never below the design's.
int grown(int designLength, int fontPixels) {
    return ControlMetrics::grown(designLength, fontPixels, TextStyles::kDesignBodyPixels);
}

int chevronWidth(int fontPixels) {
    return static_cast<int>(std::lround(std::max(fontPixels, TextStyles::kDesignBodyPixels) * kChevronShare));
}

}  // namespace

Parts parts(const QRect& rect, int fontPixels) {
    const int padding = grown(kPaddingX, fontPixels);
    const int gap = grown(kArrowGap, fontPixels);
    const int width = chevronWidth(fontPixels);
    const qreal height = DownChevron::size(width).height();
    const int arrowLeft = rect.right() + 1 - padding - width;
    Parts parts;
    parts.chevron = QRectF(arrowLeft, rect.top() + (rect.height() - height) / 2.0, width, height);
    parts.arrowBox = QRect(arrowLeft - gap / 2, rect.top(), rect.right() + 1 - (arrowLeft - gap / 2), rect.height());
    // Qt draws a combo box's words a pixel inside the field: the field starts a pixel short of the air.
    const int fieldLeft = rect.left() + padding - 1;
    parts.field = QRect(fieldLeft, rect.top() + kFrameY, std::max(0, arrowLeft - gap + 1 - fieldLeft),
                        std::max(0, rect.height() - 2 * kFrameY));
    return parts;
}

int roomBesideWords(int fontPixels) {
    return 2 * grown(kPaddingX, fontPixels) + grown(kArrowGap, fontPixels) + chevronWidth(fontPixels);
}

}  // namespace ComboBoxGeometry
