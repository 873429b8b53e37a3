#include "ui/common/RoundedPanel.h"

#include "ui/common/QVColors.h"

#include <QPainter>
#include <QPainterPath>

RoundedPanel::RoundedPanel(qreal radius, ColourOf fill, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_fill(std::move(fill)) {}

void RoundedPanel::setOutline(ColourOf colour, qreal width) {
    m_outline = std::move(colour);
    m_outlineWidth = width;
    update();
}

void RoundedPanel::setFill(ColourOf fill) {
    m_fill = std::move(fill);
    update();
}

RoundedPanel::ColourOf RoundedPanel::halfControlBackground() {
    return [](const QPalette& palette) { return QVColors::withAlpha(palette.color(QPalette::Base), 0.5); };
}

RoundedPanel::ColourOf RoundedPanel::textBackground() {
    return [](const QPalette& palette) { return palette.color(QPalette::Base); };
}

void RoundedPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_outline ? m_outlineWidth / 2 : 0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
    if (m_fill) {
        painter.fillPath(path, m_fill(palette()));
    }
    if (m_outline) {
        painter.setPen(QPen(m_outline(palette()), m_outlineWidth));
        painter.drawPath(path);
    }
}
