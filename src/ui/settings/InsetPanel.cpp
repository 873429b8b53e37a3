#include "ui/settings/InsetPanel.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kEdgeOpacity = 0.3;
}

InsetPanel::InsetPanel(qreal cornerRadius, qreal fillOpacity, bool outlined, QWidget* parent)
    : QWidget(parent), m_radius(cornerRadius), m_fillOpacity(fillOpacity), m_outlined(outlined) {}

void InsetPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(shape, QVColors::withAlpha(palette().color(QPalette::Base), m_fillOpacity));
    if (m_outlined) {
        painter.setPen(QPen(QVColors::faded(Appearance::separatorColor(palette()), kEdgeOpacity), 1.0));
        painter.drawPath(shape);
    }
}
