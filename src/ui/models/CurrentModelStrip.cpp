#include "ui/models/CurrentModelStrip.h"

#include "ui/common/Card.h"
#include "ui/common/QVColors.h"

#include <QPainter>
#include <QPainterPath>

CurrentModelStrip::CurrentModelStrip(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CurrentModelStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clipped by the card's rounded outline: a rectangle twice the radius wide, cut at the strip's width.
    const qreal radius = Card::kCornerRadius;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, 2 * radius + kWidth, height()), radius, radius);
    painter.setClipRect(QRectF(0, 0, kWidth, height()));
    painter.fillPath(outline, QVColors::vivid(QVColors::Hue::green, palette()));
}
