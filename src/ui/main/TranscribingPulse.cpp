#include "ui/main/TranscribingPulse.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"
#include "ui/main/SidebarMarks.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

TranscribingPulse::TranscribingPulse(QWidget* parent) : QWidget(parent), m_animation(new QVariantAnimation(this)) {
    const int side = static_cast<int>(std::ceil(kDiameter * kLargest * TextStyles::scale()));
    setFixedSize(side, side);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(2 * kHalfCycleMilliseconds);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal progress = value.toReal();
        const qreal half = progress < 0.5 ? progress * 2 : (1.0 - progress) * 2;
        m_scale = kSmallest + (kLargest - kSmallest) * QEasingCurve(QEasingCurve::InOutSine).valueForProgress(half);
        update();
    });
}

bool TranscribingPulse::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void TranscribingPulse::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_scale = kSmallest;
    m_animation->start();
}

void TranscribingPulse::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_animation->stop();
}

void TranscribingPulse::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor purple = QVColors::withAlpha(QVColors::hue(QVColors::Hue::purple, palette()), 0.6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SidebarMarks::colour(purple, palette()));
    const qreal radius = kDiameter * TextStyles::scale() * m_scale / 2.0;
    painter.drawEllipse(QRectF(rect()).center(), radius, radius);
}
