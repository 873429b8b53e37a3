#include "ui/common/CapsuleBadge.h"

#include <QPainter>
#include <QPainterPath>

CapsuleBadge::CapsuleBadge(const QString& text, const QColor& fill, const QColor& textColour, const QFont& font,
                           QWidget* parent)
    : QWidget(parent), m_text(text), m_fill(fill), m_textColour(textColour) {
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleBadge::setText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        updateGeometry();
        update();
    }
}

void CapsuleBadge::setColours(const QColor& fill, const QColor& textColour) {
    m_fill = fill;
    m_textColour = textColour;
    update();
}

void CapsuleBadge::setPadding(int across, int down) {
    m_paddingX = across;
    m_paddingY = down;
    updateGeometry();
}

QSize CapsuleBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 2 * m_paddingX, metrics.height() + 2 * m_paddingY};
}

void CapsuleBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const QRectF plate(rect());
    capsule.addRoundedRect(plate, plate.height() / 2, plate.height() / 2);
    painter.fillPath(capsule, m_fill);
    painter.setPen(m_textColour);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
