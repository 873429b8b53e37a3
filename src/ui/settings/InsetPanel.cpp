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

void InsetPanel::setSunk(bool sunk) {
    m_sunk = sunk;
    update();
}

void InsetPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    const bool lightWell = m_sunk && !Appearance::isDark(palette());
    const QColor fill = palette().color(lightWell ? QPalette::Window : QPalette::Base);
    painter.fillPath(shape, QVColors::withAlpha(fill, m_fillOpacity));
    if (m_outlined || lightWell) {
        const QColor separator = Appearance::separatorColor(palette());
        painter.setPen(QPen(lightWell ? separator : QVColors::faded(separator, kEdgeOpacity), 1.0));
        painter.drawPath(shape);
    }
}
