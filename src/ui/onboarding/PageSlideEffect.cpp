#include "ui/onboarding/PageSlideEffect.h"

#include <QPainter>

#include <algorithm>

PageSlideEffect::PageSlideEffect(QObject* parent) : QGraphicsEffect(parent) {}

void PageSlideEffect::setOffsetAndOpacity(double offset, double opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (offset == m_offset && opacity == m_opacity) {
        return;
    }
    m_offset = offset;
    m_opacity = opacity;
    updateBoundingRect();
    update();
}

QRectF PageSlideEffect::boundingRectFor(const QRectF& rect) const {
    // The page's own place and where it is drawn now, so both are repainted as it moves.
    return rect.united(rect.translated(m_offset, 0));
}

void PageSlideEffect::draw(QPainter* painter) {
    if (m_opacity <= 0.0) {
        return;
    }
    if (m_opacity >= 1.0 && m_offset == 0.0) {
        drawSource(painter);
        return;
    }
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) {
        return;
    }
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->drawPixmap(QPointF(origin) + QPointF(m_offset, 0), pixmap);
    painter->restore();
}
