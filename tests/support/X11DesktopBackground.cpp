/*
 * Makes a screen-sized window, describes it to the window manager through properties, and only
 * then maps it, because a window manager reads the type and hints when a window is mapped. If the
 * display cannot be opened, both members stay null or zero.
 */
#include "support/X11DesktopBackground.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

X11DesktopBackground::X11DesktopBackground(const char* display) : m_display(XOpenDisplay(display)) {
    if (m_display == nullptr) {
        return;
    }
    const int screen = DefaultScreen(m_display);
    const Window window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0,
                                              static_cast<unsigned>(DisplayWidth(m_display, screen)),
                                              static_cast<unsigned>(DisplayHeight(m_display, screen)), 0, 0,
                                              WhitePixel(m_display, screen));
    char name[] = "qv-desktop";
    char className[] = "Qv-desktop";
    XClassHint hint{name, className};
    XSetClassHint(m_display, window, &hint);
    const Atom type = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktop = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    // A format 32 property is passed to Xlib as an array of long, which is why an Atom can be
    // handed over directly.
    XChangeProperty(m_display, window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&desktop), 1);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(m_display, window, &hints);
    XMapWindow(m_display, window);
    XSync(m_display, False);
    // Set last, so isShown() stays false until the server has handled the requests above.
    m_window = window;
}

X11DesktopBackground::~X11DesktopBackground() {
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}
