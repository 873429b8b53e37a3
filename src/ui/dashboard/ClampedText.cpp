#include "ui/dashboard/ClampedText.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/LineClamp.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <limits>

ClampedText::ClampedText(int collapsedLines, Clock& clock, bool animates, QWidget* parent)
    : QWidget(parent),
      m_collapsedLines(collapsedLines),
      m_animates(animates),
      m_unfold(new AnimatedValue(clock, 0.0, this)) {
    TextStyles::apply(this, TextStyle::body);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(m_unfold, &AnimatedValue::valueChanged, this, [this] {
        updateGeometry();
        update();
    });
}

void ClampedText::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ClampedText::setExpanded(bool expanded) {
    if (expanded == m_expanded) {
        return;
    }
    m_expanded = expanded;
    DesktopMotion::move(*m_unfold, expanded ? 1.0 : 0.0,
                        AnimatedValue::Timing{kUnfoldSeconds, MotionCurves::easeInOut()}, m_animates, this);
    updateGeometry();
    update();
    Q_EMIT expandedChanged();
}

double ClampedText::unfolded() const {
    return m_unfold->value();
}

bool ClampedText::isUnfolding() const {
    return m_unfold->isMoving();
}

QString ClampedText::laidOut(int width, bool expanded) const {
    const int lines = expanded ? std::numeric_limits<int>::max() : m_collapsedLines;
    return LineClamp::clamp(m_text, font(), std::max(width, 1), lines);
}

int ClampedText::lineCount(int width, bool expanded) const {
    return static_cast<int>(laidOut(width, expanded).count(QLatin1Char('\n'))) + 1;
}

QString ClampedText::shownText() const {
    return laidOut(width(), m_expanded);
}

int ClampedText::heightForWidth(int width) const {
    const int line = fontMetrics().lineSpacing();
    if (!m_unfold->isMoving()) {
        return lineCount(width, m_expanded) * line;
    }
    const int folded = lineCount(width, false) * line;
    const int whole = lineCount(width, true) * line;
    return static_cast<int>(std::lround(folded + (whole - folded) * m_unfold->value()));
}

QSize ClampedText::sizeHint() const {
    const int width = std::max(this->width(), 200);
    return {width, heightForWidth(width)};
}

QSize ClampedText::minimumSizeHint() const {
    return {40, fontMetrics().lineSpacing()};
}

void ClampedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QVColors::tone(QVColors::Tone::primary, palette()));
    // Unfolding or folding, the whole text shows as far as the height has come.
    // Laid out once: a painting during the motion comes every frame.
    const QString text = laidOut(width(), m_expanded || m_unfold->isMoving());
    const auto lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    painter.setClipRect(rect());
    painter.drawText(QRect(0, 0, width(), lines * fontMetrics().lineSpacing()), Qt::AlignLeft | Qt::AlignTop, text);
}

void ClampedText::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        setExpanded(!m_expanded);
    }
    event->accept();
}

void ClampedText::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        setExpanded(!m_expanded);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClampedText::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing unfolds unseen: it ends where it was going.
    if (m_unfold->isMoving()) {
        m_unfold->finish();
        updateGeometry();
    }
}
