#include "ui/history/DateAndActionsRow.h"

#include <QEvent>

#include <algorithm>

DateAndActionsRow::DateAndActionsRow(QWidget* date, QWidget* actions, int spacing, int lineSpacing, QWidget* parent)
    : QWidget(parent), m_date(date), m_actions(actions), m_spacing(spacing), m_lineSpacing(lineSpacing) {
    m_date->setParent(this);
    m_actions->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool DateAndActionsRow::fitsOnOneLine(int width) const {
    return m_date->sizeHint().width() + m_spacing + m_actions->sizeHint().width() <= width;
}

QSize DateAndActionsRow::sizeHint() const {
    const QSize date = m_date->sizeHint();
    const QSize actions = m_actions->sizeHint();
    return {date.width() + m_spacing + actions.width(), std::max(date.height(), actions.height())};
}

QSize DateAndActionsRow::minimumSizeHint() const {
    const QSize date = m_date->minimumSizeHint();
    const QSize actions = m_actions->minimumSizeHint();
    return {std::max(date.width(), actions.width()), date.height() + m_lineSpacing + actions.height()};
}

int DateAndActionsRow::actionsHeight(int width) const {
    return m_actions->hasHeightForWidth() ? m_actions->heightForWidth(width) : m_actions->sizeHint().height();
}

int DateAndActionsRow::heightForWidth(int width) const {
    const int date = m_date->sizeHint().height();
    return fitsOnOneLine(width) ? std::max(date, m_actions->sizeHint().height())
                                : date + m_lineSpacing + actionsHeight(width);
}

bool DateAndActionsRow::event(QEvent* event) {
    // A child's natural size changed (a new date, the edit buttons in place of the actions): the
    // line break may move, and the header's height with it.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange();
        return true;
    }
    return QWidget::event(event);
}

void DateAndActionsRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void DateAndActionsRow::arrange() {
    const int width = this->width();
    const bool wrapped = !fitsOnOneLine(width);
    const QSize date = m_date->sizeHint();
    const QSize actions = m_actions->sizeHint();
    if (wrapped) {
        m_date->setGeometry(0, 0, std::min(date.width(), width), date.height());
        m_actions->setGeometry(0, date.height() + m_lineSpacing, width, actionsHeight(width));
    } else {
        const int line = std::max(date.height(), actions.height());
        m_date->setGeometry(0, 0, date.width(), line);
        const int left = date.width() + m_spacing;
        m_actions->setGeometry(left, (line - actions.height()) / 2, width - left, actions.height());
    }
    if (wrapped != m_wrapped) {
        m_wrapped = wrapped;
        Q_EMIT wrappedChanged(wrapped);
    }
}
