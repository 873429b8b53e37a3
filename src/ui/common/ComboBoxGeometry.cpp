#include "ui/common/ComboBoxGeometry.h"

#include "ui/common/TextStyle.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ComboBoxGeometry {

namespace {

// At the design's body size: air from the edge to the words, from the words to the arrow, and after it.
constexpr int kPaddingX = 8;
constexpr int kArrowGap = 6;
// The arrow's width as a share of the words' size.
constexpr qreal kChevronShare = 0.6;
// The stroke beside the design's words, and as a share of the chevron's width past that.
constexpr qreal kStrokeWidth = 1.5;
constexpr qreal kStrokeShare = 0.18;
// The frame's line above and below the words.
constexpr int kFrameY = 2;

// A design length beside words of `fontPixels`: in proportion, never below the design's.
int grown(int designLength, int fontPixels) {
    const int pixels = std::max(fontPixels, TextStyles::kDesignBodyPixels);
    return static_cast<int>(std::lround(static_cast<double>(designLength) * pixels / TextStyles::kDesignBodyPixels));
}

int chevronWidth(int fontPixels) {
    return static_cast<int>(std::lround(std::max(fontPixels, TextStyles::kDesignBodyPixels) * kChevronShare));
}

qreal strokeOf(qreal chevronWidth) {
    return std::max(kStrokeWidth, chevronWidth * kStrokeShare);
}

}  // namespace

Parts parts(const QRect& rect, int fontPixels) {
    const int padding = grown(kPaddingX, fontPixels);
    const int gap = grown(kArrowGap, fontPixels);
    const int width = chevronWidth(fontPixels);
    const qreal height = chevronSize(width).height();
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

QSizeF chevronSize(int width) {
    // Its two strokes meet at a right angle.
    return {static_cast<qreal>(width), std::round((width + strokeOf(width)) / 2)};
}

int roomBesideWords(int fontPixels) {
    return 2 * grown(kPaddingX, fontPixels) + grown(kArrowGap, fontPixels) + chevronWidth(fontPixels);
}

void paintChevron(QPainter& painter, const QRectF& chevron, const QColor& colour) {
    const qreal stroke = strokeOf(chevron.width());
    // The stroke's round ends stay inside the chevron's extent.
    const QRectF path = chevron.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPainterPath line;
    line.moveTo(path.left(), path.top());
    line.lineTo(path.center().x(), path.bottom());
    line.lineTo(path.right(), path.top());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    painter.restore();
}

}  // namespace ComboBoxGeometry
