#include "ui/common/KeyboardFocus.h"

#include <QFocusEvent>
#include <QWidget>

namespace {

// The focus leaving or coming back with the window's activation or a popup menu: the control keeps the
// focus it had, and its ring with it.
bool isPassing(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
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

bool KeyboardFocus::showsRing(const QWidget& control) const {
    return m_fromKeyboard && control.hasFocus();
}
