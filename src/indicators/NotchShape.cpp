#include "indicators/NotchShape.h"

namespace {
constexpr double kLargeRadius = 15;
constexpr double kFlareInset = 5;
}  // namespace

QPainterPath NotchShape::path(const QRectF& rect) const {
    const double r = bottomCornerRadius;
    const double t = r > kLargeRadius ? r - kFlareInset : kFlareInset;
    const double minX = rect.left();
    const double maxX = rect.right();
    const double minY = rect.top();
    const double maxY = rect.bottom();
    QPainterPath path;
    path.moveTo(minX, minY);
    // The left flare ends at the absolute height t, the right one at minY + r: as the shape was drawn.
    path.quadTo(minX + t, minY, minX + t, t);
    path.lineTo(minX + t, maxY - r);
    path.quadTo(minX + t, maxY, minX + t + r, maxY);
    path.lineTo(maxX - t - r, maxY);
    path.quadTo(maxX - t, maxY, maxX - t, maxY - r);
    path.lineTo(maxX - t, minY + r);
    path.quadTo(maxX - t, minY, maxX, minY);
    path.lineTo(minX, minY);
    return path;
}
