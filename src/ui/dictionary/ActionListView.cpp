#include "ui/dictionary/ActionListView.h"

#include "ui/dictionary/RowFocusRing.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

ActionListView::ActionListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::TabFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    // The page's window colour shows between the rows.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

void ActionListView::setModel(QAbstractItemModel* model) {
    QListView::setModel(model);
    if (model == nullptr) {
        return;
    }
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = currentIndex();
        m_currentRow = current.isValid() ? current.row() : -1;
        m_currentIdentity = current.isValid() ? rowIdentity(m_currentRow) : QVariant();
    });
    // Connected after the view's own reset, which has forgotten the current row by then.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        const int count = this->model()->rowCount(rootIndex());
        if (m_currentRow < 0 || count == 0) {
            return;
        }
        int row = -1;
        if (m_currentIdentity.isValid()) {
            for (int candidate = 0; candidate < count && row < 0; ++candidate) {
                if (takesFocus(candidate) && rowIdentity(candidate) == m_currentIdentity) {
                    row = candidate;
                }
            }
        }
        if (row < 0) {
            const int place = std::min(m_currentRow, count - 1);
            row = focusableFrom(place, 1);
            if (row < 0) {
                row = focusableFrom(place, -1);
            }
        }
        m_currentRow = -1;
        m_currentIdentity = QVariant();
        setCurrentRowQuietly(row);
    });
}

bool ActionListView::takesFocus(int) const {
    return true;
}

QVariant ActionListView::rowIdentity(int) const {
    return {};
}

int ActionListView::focusableFrom(int row, int step) const {
    const int count = model() == nullptr ? 0 : model()->rowCount(rootIndex());
    for (; row >= 0 && row < count; row += step) {
        if (!isRowHidden(row) && takesFocus(row)) {
            return row;
        }
    }
    return -1;
}

void ActionListView::setCurrentRowQuietly(int row) {
    if (row < 0) {
        return;
    }
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    setCurrentIndex(model()->index(row, 0, rootIndex()));
    setAutoScroll(scrolls);
}

QModelIndex ActionListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = model() == nullptr ? 0 : model()->rowCount(rootIndex());
    if (count == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    int target = -1;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        target = row < 0 ? focusableFrom(count - 1, -1) : focusableFrom(row - 1, -1);
        break;
    case MoveDown:
    case MoveNext:
        target = focusableFrom(row + 1, 1);
        break;
    case MoveHome:
        target = focusableFrom(0, 1);
        break;
    case MoveEnd:
        target = focusableFrom(count - 1, -1);
        break;
    case MovePageUp:
    case MovePageDown: {
        // A page on: the row a viewport's height away, or the last one on the way.
        const int step = action == MovePageDown ? 1 : -1;
        const int top = row < 0 ? 0 : visualRect(current).top();
        target = row;
        for (int next = focusableFrom(row + step, step); next >= 0; next = focusableFrom(next + step, step)) {
            target = next;
            if (std::abs(visualRect(model()->index(next, 0, rootIndex())).top() - top) >= viewport()->height()) {
                break;
            }
        }
        break;
    }
    case MoveLeft:
    case MoveRight:
        return current;
    }
    return target < 0 ? current : model()->index(target, 0, rootIndex());
}

void ActionListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // The keypad's Enter comes with the keypad modifier; it is the same key to the user.
    if (current.isValid() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (const int control = controlForKey(event->key(), current.row()); control != 0) {
            event->accept();
            activate(control, current.row());
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QListView::keyPressEvent(event);
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        // The whole way: the list's own margin and closing rows come into sight with the row.
        QListView::keyPressEvent(event);
        if (event->key() == Qt::Key_Home) {
            scrollToTop();
        } else {
            scrollToBottom();
        }
        break;
    default:
        // Typing does not jump between rows (the rows have no text to match); the key goes on.
        event->ignore();
        break;
    }
}

void ActionListView::focusInEvent(QFocusEvent* event) {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || isRowHidden(current.row()) || !takesFocus(current.row())) {
        // The first row that takes the focus from the top of what shows.
        const QModelIndex top = indexAt(QPoint(viewport()->width() / 2, 0));
        int row = focusableFrom(top.isValid() ? top.row() : 0, 1);
        if (row < 0) {
            row = focusableFrom(model() == nullptr ? -1 : model()->rowCount(rootIndex()) - 1, -1);
        }
        if (row >= 0) {
            setCurrentIndex(model()->index(row, 0, rootIndex()));
        }
    }
    QListView::focusInEvent(event);
    updateRing(currentIndex());
}

void ActionListView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    updateRing(currentIndex());
}

void ActionListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    updateRing(previous);
    updateRing(current);
}

void ActionListView::updateRing(const QModelIndex& index) {
    if (index.isValid()) {
        // The ring reaches a little past the row, over the space of the rows around it.
        const int reach = static_cast<int>(std::ceil(RowFocusRing::kOutset)) + 1;
        viewport()->update(visualRect(index).adjusted(0, -reach, 0, reach));
    }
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
