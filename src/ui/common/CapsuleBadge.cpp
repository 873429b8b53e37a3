#include "ui/common/CapsuleBadge.h"

#include <QPainter>
#include <QPainterPath>

CapsuleBadge::CapsuleBadge(const QString& text, const QColor& fill, const QColor& textColour, const QFont& font,
                           QWidget* parent)
    : QWidget(parent), m_text(text), m_fill(fill), m_textColour(textColour) {
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CapsuleBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 2 * kPaddingX, metrics.height() + 2 * kPaddingY};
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
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
