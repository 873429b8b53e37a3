#include "ui/dashboard/CatmullRom.h"

#include <cmath>

namespace CatmullRom {

namespace {

double distance(const QPointF& a, const QPointF& b, double alpha) {
    return std::pow(std::hypot(b.x() - a.x(), b.y() - a.y()), alpha);
}

}  // namespace

void append(QPainterPath& path, const QList<QPointF>& points, double alpha) {
    const qsizetype count = points.size();
    for (qsizetype i = 0; i + 1 < count; ++i) {
        // The ends repeat their point, so the curve leaves and meets them along the next segment.
        const QPointF p0 = points[i > 0 ? i - 1 : i];
        const QPointF p1 = points[i];
        const QPointF p2 = points[i + 1];
        const QPointF p3 = points[i + 2 < count ? i + 2 : i + 1];
        const double d1 = distance(p0, p1, alpha);
        const double d2 = distance(p1, p2, alpha);
        const double d3 = distance(p2, p3, alpha);
        if (d2 == 0) {
            continue;  // two points in one place: nothing to draw between them
        }
        // Yuksel, Schaefer and Keyser's control points of the segment p1 → p2.
        QPointF c1 = p1;
        if (d1 > 0) {
            c1 = (d1 * d1 * p2 - d2 * d2 * p0 + (2 * d1 * d1 + 3 * d1 * d2 + d2 * d2) * p1) / (3 * d1 * (d1 + d2));
        }
        QPointF c2 = p2;
        if (d3 > 0) {
            c2 = (d3 * d3 * p1 - d2 * d2 * p3 + (2 * d3 * d3 + 3 * d3 * d2 + d2 * d2) * p2) / (3 * d3 * (d3 + d2));
        }
        path.cubicTo(c1, c2, p2);
    }
}

QPainterPath curve(const QList<QPointF>& points, double alpha) {
    QPainterPath path;
    if (points.isEmpty()) {
        return path;
    }
    path.moveTo(points.first());
    append(path, points, alpha);
    return path;
}

}  // namespace CatmullRom
