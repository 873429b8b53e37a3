#include "ui/common/CountingFigure.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/MotionCurves.h"

#include <QEvent>
#include <QWidget>

CountingFigure::CountingFigure(Clock& clock, bool animates, QWidget* shownIn, Format format, double seconds)
    : QObject(shownIn),
      m_shown(new AnimatedValue(clock, 0.0, this)),
      m_widget(shownIn),
      m_format(std::move(format)),
      m_seconds(seconds),
      m_animates(animates) {
    m_widget->installEventFilter(this);
    connect(m_shown, &AnimatedValue::valueChanged, this, [this] { show(m_shown->value()); });
}

CountingFigure::~CountingFigure() = default;

void CountingFigure::setValue(double value) {
    if (m_hasValue && value == m_target) {
        return;
    }
    const bool counts = m_hasValue && m_animates;
    m_hasValue = true;
    m_target = value;
    if (!DesktopMotion::move(*m_shown, value, AnimatedValue::Timing{m_seconds, MotionCurves::easeInOut()}, counts,
                             m_widget)) {
        show(value);
    }
}

bool CountingFigure::isCounting() const {
    return m_shown->isMoving();
}

void CountingFigure::finish() {
    m_shown->finish();
    show(m_target);
}

void CountingFigure::clear() {
    finish();
    m_hasValue = false;
}

void CountingFigure::show(double value) {
    // The end shows the very value given, not one worked back from the moving number.
    const QString text = m_format(m_shown->isMoving() ? value : m_target);
    if (text != m_text) {
        m_text = text;
        Q_EMIT textChanged(m_text);
    }
}

bool CountingFigure::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && event->type() == QEvent::Hide) {
        finish();
    }
    return QObject::eventFilter(watched, event);
}
