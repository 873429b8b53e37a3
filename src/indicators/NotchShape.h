#pragma once

#include <QPainterPath>
#include <QRectF>

// The notch strip's silhouette: flares out into the top edge at both upper corners and rounds its two
// lower corners with `bottomCornerRadius`.
struct NotchShape {
    double bottomCornerRadius = 10;

    QPainterPath path(const QRectF& rect) const;
};
