#include "ui/main/PulsingDot.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"
#include "ui/main/SidebarMarks.h"
#include "ui/main/SidebarRecordingLED.h"

#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>

namespace {

constexpr int kGlowRadius = 4;

// One full cycle (dim → bright → dim) from a linear 0…1: each half eased in and out.
qreal backAndForth(qreal progress) {
    const qreal half = progress < 0.5 ? progress * 2 : (1.0 - progress) * 2;
    return QEasingCurve(QEasingCurve::InOutSine).valueForProgress(half);
}

}  // namespace

PulsingDot::PulsingDot(QWidget* parent) : QWidget(parent), m_animation(new QVariantAnimation(this)) {
    const int side = TextStyles::scaled(kDiameter + kGlowRadius);
    setFixedSize(side, side);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(2 * kHalfCycleMilliseconds);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_pulse = backAndForth(value.toReal());
        update();
    });
}

bool PulsingDot::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void PulsingDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing starts dim again.
    m_pulse = 0.0;
    m_animation->start();
}

void PulsingDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_animation->stop();
}

void PulsingDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The red of the word beside it: one red for one recording.
    const QColor red = SidebarRecordingLED::colour(SidebarRecordingLED::WordColour::red, palette());
    // Drawn in design pixels, grown with the desktop font like the word beside it.
    constexpr qreal kSide = kDiameter + kGlowRadius;
    painter.scale(width() / kSide, height() / kSide);
    const QPointF centre(kSide / 2, kSide / 2);

    QColor glow = red;
    glow = QVColors::withAlpha(glow, 0.4 * m_pulse);
    if (glow.alphaF() > 0) {
        QRadialGradient halo(centre, kDiameter / 2.0 + kGlowRadius / 2.0);
        halo.setColorAt(0.5, glow);
        halo.setColorAt(1.0, Qt::transparent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(centre, kDiameter / 2.0 + kGlowRadius / 2.0, kDiameter / 2.0 + kGlowRadius / 2.0);
    }
    // Dim, it still stands out from the sidebar at 3:1.
    const QColor dot = SidebarMarks::colour(QVColors::withAlpha(red, 0.6 + 0.4 * m_pulse), palette());
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(centre, kDiameter / 2.0, kDiameter / 2.0);
}
