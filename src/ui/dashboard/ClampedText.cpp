#include "ui/dashboard/ClampedText.h"

#include "ui/common/LineClamp.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <limits>

ClampedText::ClampedText(int collapsedLines, QWidget* parent) : QWidget(parent), m_collapsedLines(collapsedLines) {
    TextStyles::apply(this, TextStyle::body);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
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
    updateGeometry();
    update();
    Q_EMIT expandedChanged();
}

QString ClampedText::laidOut(int width) const {
    const int lines = m_expanded ? std::numeric_limits<int>::max() : m_collapsedLines;
    return LineClamp::clamp(m_text, font(), std::max(width, 1), lines);
}

QString ClampedText::shownText() const {
    return laidOut(width());
}

int ClampedText::heightForWidth(int width) const {
    const QString shown = laidOut(width);
    const int lines = static_cast<int>(shown.count(QLatin1Char('\n'))) + 1;
    return lines * fontMetrics().lineSpacing();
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
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, shownText());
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
