#include "support/X11PasteRequestor.h"

#include "support/X11Waits.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>

X11PasteRequestor::X11PasteRequestor() : m_display(XOpenDisplay(nullptr)) {
    if (m_display == nullptr) {
        return;
    }
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    XSelectInput(m_display, m_window, PropertyChangeMask);
    XSync(m_display, False);
}

X11PasteRequestor::~X11PasteRequestor() {
    if (m_display != nullptr) {
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
}

unsigned long X11PasteRequestor::owner() {
    return m_display != nullptr ? XGetSelectionOwner(m_display, m_clipboard) : 0;
}

std::string X11PasteRequestor::pasteNow() {
    if (m_display == nullptr) {
        return {};
    }
    const Atom into = XInternAtom(m_display, "_QV_TEST_PASTE", False);
    // The last paste's own property events (the owner's write, our delete) may still wait in the queue:
    // taking one of those for "now" would ask with a time before the newest ownership, which an owner
    // rightly refuses.
    XSync(m_display, False);
    XEvent event;
    while (XCheckWindowEvent(m_display, m_window, PropertyChangeMask, &event)) {
    }
    // A zero-length append changes nothing but tells the server's time.
    XChangeProperty(m_display, m_window, into, XA_STRING, 8, PropModeAppend, nullptr, 0);
    do {
        XWindowEvent(m_display, m_window, PropertyChangeMask, &event);
    } while (event.xproperty.atom != into || event.xproperty.state != PropertyNewValue);
    XConvertSelection(m_display, m_clipboard, XInternAtom(m_display, "UTF8_STRING", False), into, m_window,
                      event.xproperty.time);
    XFlush(m_display);
    if (!waitForWindowEvent(m_display, m_window, SelectionNotify, event, std::chrono::seconds(5)) ||
        event.xselection.property == None) {
        return {};
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string pasted;
    if (XGetWindowProperty(m_display, m_window, into, 0, 1024, True, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        pasted.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pasted;
}
