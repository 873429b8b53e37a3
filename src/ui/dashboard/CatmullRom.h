#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

// Smooth curves through points: the centripetal Catmull–Rom spline (α 0.5), which passes through every
// point without loops or cusps, drawn as cubic Bézier pieces.
namespace CatmullRom {

inline constexpr double kCentripetal = 0.5;

// Continues `path` from its current position (which is taken as points[0]) through the other points.
void append(QPainterPath& path, const QList<QPointF>& points, double alpha = kCentripetal);
// The curve through the points, from the first.
QPainterPath curve(const QList<QPointF>& points, double alpha = kCentripetal);

}  // namespace CatmullRom
