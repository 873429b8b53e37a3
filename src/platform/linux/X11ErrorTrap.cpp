#include "platform/linux/X11ErrorTrap.h"

#include <X11/Xlib.h>

#include <mutex>

namespace {

thread_local X11ErrorTrap* t_current = nullptr;

}  // namespace

int x11TrapHandler(Display* display, void* event) {
    const auto* error = static_cast<XErrorEvent*>(event);
    for (X11ErrorTrap* trap = t_current; trap != nullptr; trap = trap->m_outer) {
        if (trap->m_display == display) {
            if (trap->m_errorCode == 0) {
                trap->m_errorCode = error->error_code;
            }
            return 0;
        }
    }
    return 0;  // an error nobody trapped is dropped rather than ending the process
}

namespace {

int handleXError(Display* display, XErrorEvent* event) {
    return x11TrapHandler(display, event);
}

}  // namespace

void X11ErrorTrap::installHandler() {
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(&handleXError); });
}

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display), m_outer(t_current) {
    installHandler();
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
