#include "ui/dictionary/RowFocusRing.h"

#include "ui/common/QVColors.h"

#include <QPainter>
#include <QPen>

void RowFocusRing::paint(QPainter& painter, const QRectF& around, qreal radius, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setPen(QPen(QVColors::accentForeground(palette), kWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path: half of it inside the outset, half beyond.
    const qreal middle = kOutset - kWidth / 2;
    painter.drawRoundedRect(around.adjusted(-middle, -middle, middle, middle), radius + middle, radius + middle);
    painter.restore();
}
