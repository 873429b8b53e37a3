#include "ui/dictionary/ActionListView.h"

#include <QMouseEvent>

#include <utility>

ActionListView::ActionListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    // The page's window colour shows between the rows.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

void ActionListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    m_pressedControl = controlAt(event->position().toPoint(), m_pressedRow);
    event->accept();
}

void ActionListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second click is a click of its own: a double click on a switch flips it twice.
    mousePressEvent(event);
}

void ActionListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    int row = -1;
    const int control = controlAt(event->position().toPoint(), row);
    const int pressed = std::exchange(m_pressedControl, 0);
    const int pressedRow = std::exchange(m_pressedRow, -1);
    event->accept();
    if (control != 0 && control == pressed && row == pressedRow) {
        activate(control, row);
    }
}

void ActionListView::mouseMoveEvent(QMouseEvent* event) {
    int row = -1;
    viewport()->setCursor(controlAt(event->position().toPoint(), row) == 0 ? Qt::ArrowCursor : Qt::PointingHandCursor);
    event->accept();
}
