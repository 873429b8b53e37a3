#include "ui/main/CrossFadeStack.h"

#include <QGraphicsOpacityEffect>
#include <QStackedLayout>
#include <QVariantAnimation>

#include <algorithm>

CrossFadeStack::CrossFadeStack(int fadeMilliseconds, QWidget* parent)
    : QWidget(parent), m_layout(new QStackedLayout(this)), m_animation(new QVariantAnimation(this)) {
    // Both views must be painted during a fade; the current one is kept on top and alone gets input.
    m_layout->setStackingMode(QStackedLayout::StackAll);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(fadeMilliseconds);
    m_animation->setEasingCurve(fadeCurve());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyProgress(value.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, &CrossFadeStack::endFade);
}

QEasingCurve CrossFadeStack::fadeCurve() {
    // The common CSS "ease-in-out" Bézier, a touch gentler than Qt's InOutCubic.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

void CrossFadeStack::setView(QWidget* view, bool animated) {
    // Only two views ever overlap: a third request settles the running fade first.
    finishFade();

    QWidget* previous = m_current;
    m_layout->addWidget(view);
    m_layout->setCurrentWidget(view);
    m_current = view;
    if (previous == nullptr) {
        return;
    }
    if (!animated || holdsAnEffect(previous) || holdsAnEffect(view)) {
        retire(previous);
        return;
    }

    m_leaving = previous;
    // The leaving view is still visible underneath, but no click may reach it any more.
    previous->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_leaveEffect = new QGraphicsOpacityEffect(previous);
    previous->setGraphicsEffect(m_leaveEffect);
    m_enterEffect = new QGraphicsOpacityEffect(view);
    view->setGraphicsEffect(m_enterEffect);
    applyProgress(0.0);
    m_animation->start();
}

int CrossFadeStack::fadeMilliseconds() const {
    return m_animation->duration();
}

bool CrossFadeStack::isFading() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void CrossFadeStack::finishFade() {
    if (!isFading()) {
        return;
    }
    m_animation->stop();
    endFade();
}

void CrossFadeStack::applyProgress(qreal progress) {
    if (m_enterEffect) {
        m_enterEffect->setOpacity(progress);
    }
    if (m_leaveEffect) {
        m_leaveEffect->setOpacity(1.0 - progress);
    }
}

void CrossFadeStack::endFade() {
    if (m_leaving == nullptr && m_enterEffect == nullptr) {
        return;
    }
    if (m_leaving) {
        retire(m_leaving);
        m_leaving = nullptr;
    }
    // An opacity effect renders its widget through an off-screen pixmap: not worth keeping at full opacity.
    if (m_current && m_enterEffect) {
        m_current->setGraphicsEffect(nullptr);
    }
    m_enterEffect = nullptr;
    m_leaveEffect = nullptr;
    Q_EMIT fadeFinished();
}

bool CrossFadeStack::holdsAnEffect(const QWidget* view) {
    // Qt cannot draw one graphics effect inside another (the inner one finds the painter taken, logs it
    // and is left out of the frame): a view with a motion of its own under way, or a fade of its own,
    // changes at once rather than through a fade that would drop part of it.
    const auto children = view->findChildren<QWidget*>();
    return std::any_of(children.cbegin(), children.cend(),
                       [](const QWidget* child) { return child->graphicsEffect() != nullptr; });
}

void CrossFadeStack::retire(QWidget* view) {
    m_layout->removeWidget(view);
    view->hide();
    // Later, not now: the swap is often requested from inside one of this view's own handlers.
    view->deleteLater();
}
