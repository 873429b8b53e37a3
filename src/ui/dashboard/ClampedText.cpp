#include "ui/dashboard/ClampedText.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/LineClamp.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop;
// Taller than any text: the lines are set from the top, and the widget's own rect cuts them.
constexpr int kUnbounded = std::numeric_limits<int>::max() / 4;

}  // namespace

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

int ClampedText::textHeight(int width, bool expanded) const {
    // Measured as drawText sets it: its lines stand at the font's unrounded height, which the rounded line
    // spacing times the lines falls short of by a pixel or two, cutting the last line's descenders.
    const QRect needed = fontMetrics().boundingRect(QRect(0, 0, std::max(width, 1), kUnbounded), kFlags,
                                                    laidOut(width, expanded));
    return std::max(needed.height(), oneLine());
}

int ClampedText::oneLine() const {
    return static_cast<int>(std::ceil(QFontMetricsF(font()).height()));
}

QString ClampedText::shownText() const {
    return laidOut(width(), m_expanded);
}

int ClampedText::heightForWidth(int width) const {
    if (!m_unfold->isMoving()) {
        return textHeight(width, m_expanded);
    }
    const int folded = textHeight(width, false);
    const int whole = textHeight(width, true);
    return static_cast<int>(std::lround(folded + (whole - folded) * m_unfold->value()));
}

QSize ClampedText::sizeHint() const {
    const int width = std::max(this->width(), 200);
    return {width, heightForWidth(width)};
}

QSize ClampedText::minimumSizeHint() const {
    return {40, oneLine()};
}

void ClampedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QVColors::tone(QVColors::Tone::primary, palette()));
    // Unfolding or folding, the whole text shows as far as the height has come.
    // Laid out once: a painting during the motion comes every frame.
    const QString text = laidOut(width(), m_expanded || m_unfold->isMoving());
    painter.setClipRect(rect());
    painter.drawText(QRect(0, 0, width(), kUnbounded), kFlags, text);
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
