#include "ui/common/ScaleFadeEffect.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

ScaleFadeEffect::ScaleFadeEffect(QObject* parent) : QGraphicsEffect(parent) {}

bool ScaleFadeEffect::canDrawThrough(const QWidget* widget) {
    for (const QWidget* ancestor = widget->parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        if (ancestor->graphicsEffect() != nullptr) {
            return false;
        }
    }
    return true;
}

void ScaleFadeEffect::setScaleAndOpacity(double scale, double opacity) {
    set(scale, m_offset, opacity);
}

void ScaleFadeEffect::setOffsetAndOpacity(double offset, double opacity) {
    set(m_scale, offset, opacity);
}

void ScaleFadeEffect::set(double scale, double offset, double opacity) {
    scale = std::max(scale, 0.0);
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (scale == m_scale && offset == m_offset && opacity == m_opacity) {
        return;
    }
    const bool reshaped = offset != m_offset || (scale != m_scale && std::max(scale, m_scale) > 1.0);
    m_scale = scale;
    m_offset = offset;
    m_opacity = opacity;
    if (reshaped) {
        updateBoundingRect();
    }
    update();
}

void ScaleFadeEffect::setAnchor(Qt::Alignment anchor) {
    m_anchor = anchor;
    update();
}

QRectF ScaleFadeEffect::boundingRectFor(const QRectF& rect) const {
    // The widget's own place and where it is drawn now, so both are repainted as it moves; a spring that
    // carries it past full size draws beyond its place.
    QRectF drawn = rect.translated(m_offset, 0);
    if (m_scale > 1.0) {
        const double grow = m_scale - 1.0;
        drawn.adjust(-grow * rect.width(), -grow * rect.height(), grow * rect.width(), grow * rect.height());
    }
    return rect.united(drawn);
}

void ScaleFadeEffect::draw(QPainter* painter) {
    if (m_opacity <= 0.0 || m_scale <= 0.0) {
        return;
    }
    if (m_opacity >= 1.0 && m_scale == 1.0 && m_offset == 0.0) {
        drawSource(painter);
        return;
    }
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) {
        return;
    }
    const QRectF area(origin, pixmap.deviceIndependentSize());
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->translate(m_offset, 0);
    if (m_scale != 1.0) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const double x = m_anchor.testFlag(Qt::AlignLeft)    ? area.left()
                         : m_anchor.testFlag(Qt::AlignRight) ? area.right()
                                                             : area.center().x();
        const double y = m_anchor.testFlag(Qt::AlignTop)      ? area.top()
                         : m_anchor.testFlag(Qt::AlignBottom) ? area.bottom()
                                                              : area.center().y();
        painter->translate(x, y);
        painter->scale(m_scale, m_scale);
        painter->translate(-x, -y);
    }
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}
