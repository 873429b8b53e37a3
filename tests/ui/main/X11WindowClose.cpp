#include "X11WindowClose.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool requestX11WindowClose(unsigned long windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = windowId;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, windowId, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}
