#include "ui/common/DisclosureChevron.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QPainter>
#include <QVariantAnimation>

DisclosureChevron::DisclosureChevron(int size, int durationMs, QWidget* parent)
    : QWidget(parent), m_size(TextStyles::scaled(size)), m_turn(new QVariantAnimation(this)) {
    setFixedSize(m_size, m_size);
    m_turn->setDuration(durationMs);
    m_turn->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

void DisclosureChevron::setOpen(bool open, bool animated) {
    m_open = open;
    const qreal target = open ? 90.0 : 0.0;
    m_turn->stop();
    if (!animated || !isVisible()) {
        m_angle = target;
        update();
        return;
    }
    m_turn->setStartValue(m_angle);
    m_turn->setEndValue(target);
    m_turn->start();
}

void DisclosureChevron::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.rotate(m_angle);
    painter.translate(-centre);
    Symbol::paint(painter, QStringLiteral("chevron.right"), QRectF(rect()),
                  QVColors::tone(QVColors::Tone::secondary, palette()));
}
