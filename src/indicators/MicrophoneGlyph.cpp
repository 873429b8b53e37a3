#include "indicators/MicrophoneGlyph.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <algorithm>

namespace MicrophoneGlyph {

void paint(QPainter& painter, const QRectF& box, const QColor& color) {
    // Laid out on a square unit: capsule on top, a cradle around its lower half, stem and foot below.
    const qreal side = std::min(box.width(), box.height());
    const QRectF unit(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const auto at = [&unit, side](qreal x, qreal y) { return QPointF(unit.left() + x * side, unit.top() + y * side); };

    // Below ~20 px a thinner stroke turns to grey mush; keep at least one and a half device pixels.
    const qreal stroke = std::max(side * 0.085, 1.5);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    QPainterPath capsule;
    const QRectF body(at(0.345, 0.06), at(0.655, 0.60));
    capsule.addRoundedRect(body, body.width() / 2, body.width() / 2);
    painter.fillPath(capsule, color);

    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The cradle: the lower half of an ellipse open at the top.
    const QRectF cradle(at(0.22, 0.22), at(0.78, 0.74));
    painter.drawArc(cradle, 180 * 16, 180 * 16);
    painter.drawLine(at(0.22, 0.48), at(0.22, 0.44));
    painter.drawLine(at(0.78, 0.48), at(0.78, 0.44));
    painter.drawLine(at(0.5, 0.74), at(0.5, 0.88));
    painter.drawLine(at(0.34, 0.90), at(0.66, 0.90));

    painter.restore();
}

}  // namespace MicrophoneGlyph
