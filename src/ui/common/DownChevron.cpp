#include "ui/common/DownChevron.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace DownChevron {

namespace {

// The stroke beside the design's words, and as a share of the chevron's width past that.
constexpr qreal kStrokeWidth = 1.5;
constexpr qreal kStrokeShare = 0.18;

qreal strokeOf(qreal width) {
    return std::max(kStrokeWidth, width * kStrokeShare);
}

}  // namespace

QSizeF size(qreal width) {
    return {width, std::round((width + strokeOf(width)) / 2)};
}

void paint(QPainter& painter, const QRectF& extent, const QColor& colour) {
    const qreal stroke = strokeOf(extent.width());
    const QRectF path = extent.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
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

}  // namespace DownChevron
