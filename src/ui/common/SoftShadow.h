#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

class QColor;
class QPainter;
class QPainterPath;

// A soft drop shadow under a rounded plate: the plate's silhouette, blurred (three box passes come
// close to a Gaussian), drawn a few pixels lower. Cards and toasts use it; images are cached by size.
class SoftShadow {
public:
    // How far the shadow can reach past the plate on every side, in logical pixels.
    static constexpr int kReach = 20;

    // The silhouette of a plate of `plate` size and `cornerRadius`, blurred by `blur` (the shadow's
    // radius), in a black image with the alpha, kReach logical pixels larger than the plate on every side.
    static QImage image(QSize plate, qreal cornerRadius, qreal blur, qreal ratio);

    // Paints the shadow of `plate` with `painter`, `offset` pixels lower, at `opacity`.
    static void paint(QPainter& painter, const QRectF& plate, qreal cornerRadius, qreal blur, qreal offset,
                      qreal opacity, qreal ratio);

    // The silhouette of any shape, blurred by `blur`, in `colour`: a glow around large type. The image is
    // kReach logical pixels larger than the shape's bounds on every side; draw it at bounds' top left
    // minus kReach.
    static QImage glow(const QPainterPath& shape, const QColor& colour, qreal blur, qreal ratio);
};
