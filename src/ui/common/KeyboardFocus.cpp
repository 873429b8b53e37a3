#include "ui/common/KeyboardFocus.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

// The focus leaving or coming back with the window's activation or a popup menu: the control keeps the
// focus it had, and its ring with it.
bool isPassing(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

bool isNavigationOrActivation(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

}  // namespace

void KeyboardFocus::focusIn(const QFocusEvent& event) {
    if (isPassing(event.reason())) {
        return;
    }
    m_fromKeyboard = event.reason() == Qt::TabFocusReason || event.reason() == Qt::BacktabFocusReason ||
                     event.reason() == Qt::ShortcutFocusReason;
}

void KeyboardFocus::focusOut(const QFocusEvent& event) {
    if (!isPassing(event.reason())) {
        m_fromKeyboard = false;
    }
}

void KeyboardFocus::hidden() {
    m_fromKeyboard = false;
}

bool KeyboardFocus::keyPressed(const QKeyEvent& event) {
    if (m_fromKeyboard || !isNavigationOrActivation(event.key())) {
        return false;
    }
    m_fromKeyboard = true;
    return true;
}

bool KeyboardFocus::showsRing(const QWidget& control) const {
    return m_fromKeyboard && control.hasFocus();
}
