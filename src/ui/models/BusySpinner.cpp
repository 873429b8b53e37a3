#include "ui/models/BusySpinner.h"

#include "ui/common/QVColors.h"

#include <QPainter>
#include <QVariantAnimation>

BusySpinner::BusySpinner(int diameter, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_turn(new QVariantAnimation(this)) {
    setFixedSize(diameter, diameter);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(900);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

bool BusySpinner::isSpinning() const {
    return m_turn->state() == QAbstractAnimation::Running;
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_turn->start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
    m_turn->stop();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max<qreal>(1.5, m_diameter / 8.0);
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    painter.setPen(QPen(QVColors::tone(QVColors::Tone::quaternary, palette()), pen));
    painter.drawEllipse(box);
    painter.setPen(QPen(QVColors::tone(QVColors::Tone::secondary, palette()), pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(box, static_cast<int>(-m_angle * 16), 100 * 16);
}
