#include "ui/common/ScaleFadeTransition.h"

#include "ui/common/DesktopMotion.h"
#include "ui/common/ScaleFadeEffect.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

ScaleFadeTransition::ScaleFadeTransition(QWidget* widget, Clock& clock, bool animates, const Look& look)
    : QObject(widget),
      m_widget(widget),
      m_progress(new AnimatedValue(clock, 0.0, this)),
      m_look(look),
      m_animates(animates) {
    m_widget->installEventFilter(this);
    connect(m_progress, &AnimatedValue::valueChanged, this, &ScaleFadeTransition::apply);
}

void ScaleFadeTransition::setShown(bool shown) {
    if (m_given && shown == m_shown) {
        return;
    }
    const bool first = !m_given;
    m_given = true;
    m_shown = shown;
    // Seen through its parent: the widget itself is hidden before it comes in.
    const QWidget* parent = m_widget->parentWidget();
    const bool moves = !first && m_animates && DesktopMotion::isSeen(parent != nullptr ? parent : m_widget);
    if (!moves) {
        m_progress->set(shown ? 1.0 : 0.0);
        apply();
        return;
    }
    if (shown) {
        m_widget->setVisible(true);
        if (m_look.inSpring) {
            m_progress->animate(1.0, *m_look.inSpring);
        } else {
            m_progress->animate(1.0, m_look.in);
        }
    } else {
        m_progress->animate(0.0, m_look.out);
    }
    apply();
}

bool ScaleFadeTransition::isMoving() const {
    return m_progress->isMoving();
}

double ScaleFadeTransition::progress() const {
    return m_progress->value();
}

void ScaleFadeTransition::finish() {
    m_progress->finish();
    apply();
}

void ScaleFadeTransition::apply() {
    const bool moving = m_progress->isMoving();
    if (m_look.drawsItself) {
        m_widget->setVisible(moving || m_shown);
        m_widget->update();
        return;
    }
    if (!moving || !ScaleFadeEffect::canDrawThrough(m_widget)) {
        // At rest, or moving inside a window or page that fades as a whole: drawn directly, or not at all.
        if (qobject_cast<ScaleFadeEffect*>(m_widget->graphicsEffect()) != nullptr) {
            m_widget->setGraphicsEffect(nullptr);
        }
        m_widget->setVisible(moving || m_shown);
        return;
    }
    auto* effect = qobject_cast<ScaleFadeEffect*>(m_widget->graphicsEffect());
    if (effect == nullptr) {
        effect = new ScaleFadeEffect(m_widget);
        effect->setAnchor(m_look.anchor);
        m_widget->setGraphicsEffect(effect);
    }
    const double t = m_progress->value();
    effect->setScaleAndOpacity(m_look.fromScale + (1.0 - m_look.fromScale) * t, std::clamp(t, 0.0, 1.0));
}

bool ScaleFadeTransition::eventFilter(QObject* watched, QEvent* event) {
    // Hidden with its window part-way: it ends where it was going (our own hiding at the end ends nothing).
    if (watched == m_widget && event->type() == QEvent::Hide && m_progress->isMoving()) {
        finish();
    }
    return QObject::eventFilter(watched, event);
}
