/*
 * Claims the clipboard with an unmapped window and reads no events, so requests stay unanswered;
 * closing the connection destroys the window and thereby releases the selection.
 */
#include "support/X11SilentClipboardOwner.h"

#include <X11/Xlib.h>

X11SilentClipboardOwner::X11SilentClipboardOwner() : m_display(XOpenDisplay(nullptr)) {
    if (m_display == nullptr) {
        return;
    }
    const Window window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    XSetSelectionOwner(m_display, clipboard, window, CurrentTime);
    // Reads the owner back, since a claim can fail without an error.
    m_owns = XGetSelectionOwner(m_display, clipboard) == window;
}

X11SilentClipboardOwner::~X11SilentClipboardOwner() {
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}
