#include "ui/history/HeaderActionsRow.h"

#include <QEvent>

#include <algorithm>

HeaderActionsRow::HeaderActionsRow(QWidget* buttons, QWidget* trailing, int spacing, int lineSpacing, QWidget* parent)
    : QWidget(parent), m_buttons(buttons), m_trailing(trailing), m_spacing(spacing), m_lineSpacing(lineSpacing) {
    m_buttons->setParent(this);
    m_trailing->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HeaderActionsRow::setButtonsCentred(bool centred) {
    if (m_centred != centred) {
        m_centred = centred;
        arrange();
    }
}

QSize HeaderActionsRow::shownSize(const QWidget* group) {
    return group->isHidden() ? QSize(0, 0) : group->sizeHint();
}

bool HeaderActionsRow::fitsOnOneLine(int width) const {
    const QSize buttons = shownSize(m_buttons);
    const QSize trailing = shownSize(m_trailing);
    return buttons.isEmpty() || trailing.isEmpty() || buttons.width() + m_spacing + trailing.width() <= width;
}

QSize HeaderActionsRow::sizeHint() const {
    const QSize buttons = shownSize(m_buttons);
    const QSize trailing = shownSize(m_trailing);
    if (buttons.isEmpty() || trailing.isEmpty()) {
        return buttons.expandedTo(trailing);
    }
    return {buttons.width() + m_spacing + trailing.width(), std::max(buttons.height(), trailing.height())};
}

QSize HeaderActionsRow::minimumSizeHint() const {
    const QSize buttons = shownSize(m_buttons);
    const QSize trailing = shownSize(m_trailing);
    if (buttons.isEmpty() || trailing.isEmpty()) {
        return buttons.expandedTo(trailing);
    }
    return {std::max(buttons.width(), trailing.width()), buttons.height() + m_lineSpacing + trailing.height()};
}

int HeaderActionsRow::heightForWidth(int width) const {
    return fitsOnOneLine(width) ? sizeHint().height() : minimumSizeHint().height();
}

bool HeaderActionsRow::event(QEvent* event) {
    // An action shown or hidden (the edit buttons in place of the others) changes what fits on a line.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange();
        return true;
    }
    return QWidget::event(event);
}

void HeaderActionsRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void HeaderActionsRow::arrange() {
    const int width = this->width();
    const QSize buttons = shownSize(m_buttons);
    const QSize trailing = shownSize(m_trailing);
    if (fitsOnOneLine(width)) {
        const int line = std::max(buttons.height(), trailing.height());
        const int free = std::max(width - buttons.width() - m_spacing - trailing.width(), 0);
        // Without a trailing group there is nothing to stand between: the buttons take the trailing edge.
        const int left = !m_centred ? 0 : (trailing.isEmpty() ? free : free / 2);
        m_buttons->setGeometry(left, (line - buttons.height()) / 2, buttons.width(), buttons.height());
        m_trailing->setGeometry(width - trailing.width(), (line - trailing.height()) / 2, trailing.width(),
                                trailing.height());
    } else {
        m_buttons->setGeometry(0, 0, std::min(buttons.width(), width), buttons.height());
        m_trailing->setGeometry(std::max(width - trailing.width(), 0), buttons.height() + m_lineSpacing,
                                trailing.width(), trailing.height());
    }
}
