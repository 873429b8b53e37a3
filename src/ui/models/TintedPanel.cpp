#include "ui/models/TintedPanel.h"

#include <QPainter>
#include <QPainterPath>

TintedPanel::TintedPanel(qreal cornerRadius, Colour fill, Colour border, QWidget* parent)
    : QWidget(parent), m_radius(cornerRadius), m_fill(std::move(fill)), m_border(std::move(border)) {}

void TintedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1-pixel line lies inside the edge: the path runs half a pixel in.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath plate;
    plate.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(plate, m_fill(palette()));
    painter.setPen(QPen(m_border(palette()), 1.0));
    painter.drawPath(plate);
}
