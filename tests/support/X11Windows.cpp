#include "X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace X11Windows {

namespace {

struct Connection {
    explicit Connection(const char* name = nullptr) : display(XOpenDisplay(name)) {}
    Display* display;
    ~Connection() {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
};

// A window's property as 32-bit items (longs in Xlib); empty when it has none of that type.
std::vector<unsigned long> property(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (actualType == type && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        XFree(data);
    }
    return items;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;  // a window may go away between the listing and the look at it
}

}  // namespace

bool requestClose(unsigned long window) {
    Connection connection;
    Display* display = connection.display;
    if (display == nullptr) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return true;
}

namespace {

enum class Kinds { ordinary, managed, all };

// The top-level windows of `pid` on screen: of the normal kind only, all but override-redirect ones
// (menus, tooltips, a panel that bypasses the window manager), or all.
std::vector<unsigned long> shownTopLevels(long pid, Kinds kinds, const char* displayName = nullptr) {
    Connection connection(displayName);
    Display* display = connection.display;
    std::vector<unsigned long> found;
    if (display == nullptr) {
        return found;
    }
    const auto previous = XSetErrorHandler(ignoreErrors);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        const Atom normal = XInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
        for (unsigned int i = 0; i < count; ++i) {
            const Window window = children[i];
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable ||
                (attributes.override_redirect && kinds != Kinds::all)) {
                continue;
            }
            const std::vector<unsigned long> owner = property(display, window, "_NET_WM_PID", XA_CARDINAL);
            if (owner.empty() || static_cast<long>(owner.front()) != pid) {
                continue;
            }
            const std::vector<unsigned long> types = property(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
            if (kinds != Kinds::ordinary || types.empty() || types.front() == normal) {
                found.push_back(window);
            }
        }
        XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

}  // namespace

std::vector<unsigned long> shownOrdinaryWindows(long pid) {
    return shownTopLevels(pid, Kinds::ordinary);
}

std::vector<unsigned long> shownWindows(long pid) {
    return shownTopLevels(pid, Kinds::managed);
}

std::vector<unsigned long> everyShownWindow(long pid, const char* displayName) {
    return shownTopLevels(pid, Kinds::all, displayName);
}

std::optional<Placement> placement(unsigned long window, const char* displayName) {
    Connection connection(displayName);
    if (connection.display == nullptr) {
        return std::nullopt;
    }
    const auto previous = XSetErrorHandler(ignoreErrors);
    XWindowAttributes attributes{};
    const bool found =
        XGetWindowAttributes(connection.display, window != 0 ? window : DefaultRootWindow(connection.display),
                             &attributes) != 0;
    XSync(connection.display, False);
    XSetErrorHandler(previous);
    if (!found) {
        return std::nullopt;
    }
    return Placement{attributes.x, attributes.y, attributes.width, attributes.height,
                     attributes.override_redirect != 0};
}

std::vector<std::string> states(unsigned long window) {
    Connection connection;
    Display* display = connection.display;
    std::vector<std::string> names;
    if (display == nullptr) {
        return names;
    }
    for (const unsigned long atom : property(display, window, "_NET_WM_STATE", XA_ATOM)) {
        if (char* name = XGetAtomName(display, atom)) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

std::vector<unsigned long> managedWindows(long pid, const char* displayName) {
    Connection connection(displayName);
    Display* display = connection.display;
    std::vector<unsigned long> found;
    if (display == nullptr) {
        return found;
    }
    const auto previous = XSetErrorHandler(ignoreErrors);
    for (const unsigned long window : property(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const std::vector<unsigned long> owner = property(display, window, "_NET_WM_PID", XA_CARDINAL);
        if (!owner.empty() && static_cast<long>(owner.front()) == pid) {
            found.push_back(window);
        }
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

long activeWindowProcess(const char* displayName) {
    Connection connection(displayName);
    Display* display = connection.display;
    if (display == nullptr) {
        return 0;
    }
    const auto previous = XSetErrorHandler(ignoreErrors);
    long pid = 0;
    const std::vector<unsigned long> active =
        property(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!active.empty() && active.front() != 0) {
        const std::vector<unsigned long> owner = property(display, active.front(), "_NET_WM_PID", XA_CARDINAL);
        pid = owner.empty() ? 0 : static_cast<long>(owner.front());
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return pid;
}

bool isViewable(unsigned long window, const char* displayName) {
    Connection connection(displayName);
    if (connection.display == nullptr) {
        return false;
    }
    const auto previous = XSetErrorHandler(ignoreErrors);
    XWindowAttributes attributes{};
    const bool viewable =
        XGetWindowAttributes(connection.display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    XSync(connection.display, False);
    XSetErrorHandler(previous);
    return viewable;
}

bool unmapBehindItsBack(unsigned long window, const char* displayName) {
    Connection connection(displayName);
    Display* display = connection.display;
    if (display == nullptr) {
        return false;
    }
    XUnmapWindow(display, window);
    // What a program sends to withdraw its own window, so that a window manager lets go of it too.
    XEvent event{};
    event.xunmap.type = UnmapNotify;
    event.xunmap.event = DefaultRootWindow(display);
    event.xunmap.window = window;
    event.xunmap.from_configure = False;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    return true;
}

}  // namespace X11Windows
