#include "ui/common/ActivityIndicator.h"

#include "ui/common/QVColors.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int kSpokes = 8;
// One turn a second, in eight steps, as the system's small indicator does.
constexpr int kTurnMilliseconds = 1000;

}  // namespace

ActivityIndicator::ActivityIndicator(int size, QWidget* parent)
    : QWidget(parent), m_size(size), m_animation(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0);
    m_animation->setEndValue(kSpokes);
    m_animation->setDuration(kTurnMilliseconds);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const int step = value.toInt() % kSpokes;
        if (step != m_step) {
            m_step = step;
            update();
        }
    });
}

bool ActivityIndicator::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void ActivityIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void ActivityIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_animation->stop();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal outer = m_size / 2.0 - 0.5;
    const qreal inner = outer * 0.45;
    const QColor base = QVColors::tone(QVColors::Tone::secondary, palette());
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // The newest spoke is the darkest; the others fade behind it.
        const int age = (m_step - spoke + kSpokes) % kSpokes;
        QColor colour = base;
        colour.setAlphaF(base.alphaF() * static_cast<float>(1.0 - 0.8 * age / static_cast<double>(kSpokes)));
        painter.setPen(QPen(colour, std::max(1.2, m_size / 9.0), Qt::SolidLine, Qt::RoundCap));
        const double angle = 2 * M_PI * spoke / kSpokes;
        painter.drawLine(centre + QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                         centre + QPointF(std::cos(angle) * outer, std::sin(angle) * outer));
    }
}
