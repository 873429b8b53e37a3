#include "platform/desktop/x11/X11ErrorTrap.h"

#include "platform/desktop/x11/X11Errors.h"

#include <X11/Xlib.h>

namespace {

thread_local X11ErrorTrap* t_current = nullptr;

}  // namespace

bool X11ErrorTrap::recordForOpenTrap(Display* display, int errorCode) {
    for (X11ErrorTrap* trap = t_current; trap != nullptr; trap = trap->m_outer) {
        if (trap->m_display == display) {
            if (trap->m_errorCode == 0) {
                trap->m_errorCode = errorCode;
            }
            return true;
        }
    }
    return false;
}

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display), m_outer(t_current) {
    X11Errors::install();
    t_current = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    if (m_display != nullptr) {
        XSync(m_display, False);  // errors of our requests land in this trap, not in the next one
    }
    t_current = m_outer;
}

bool X11ErrorTrap::failed() {
    return errorCode() != 0;
}

int X11ErrorTrap::errorCode() {
    if (m_display != nullptr) {
        XSync(m_display, False);
    }
    return m_errorCode;
}
