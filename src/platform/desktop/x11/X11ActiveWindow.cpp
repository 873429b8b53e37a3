#include "platform/desktop/x11/X11ActiveWindow.h"

#include "platform/desktop/x11/X11ErrorTrap.h"
#include "platform/desktop/x11/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <climits>
#include <cstdlib>

namespace {

// One property of a window: type, format and the data as Xlib returns it.
class Property {
public:
    Property(Display* display, Window window, Atom property, Atom type = AnyPropertyType, long maxLength = 1 << 20) {
        unsigned long after = 0;
        if (XGetWindowProperty(display, window, property, 0, maxLength, False, type, &m_type, &m_format, &m_count,
                               &after, &m_data) != Success) {
            m_data = nullptr;
            m_count = 0;
        }
    }
    ~Property() {
        if (m_data != nullptr) {
            XFree(m_data);
        }
    }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    bool has32(unsigned long atLeast = 1) const { return m_data != nullptr && m_format == 32 && m_count >= atLeast; }
    long long32(unsigned long index) const { return reinterpret_cast<const long*>(m_data)[index]; }
    unsigned long count() const { return m_count; }
    std::string text() const {
        if (m_data == nullptr || m_format != 8) {
            return {};
        }
        return std::string(reinterpret_cast<const char*>(m_data), m_count);
    }

private:
    Atom m_type = None;
    int m_format = 0;
    unsigned long m_count = 0;
    unsigned char* m_data = nullptr;
};

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

}  // namespace

X11ActiveWindow::X11ActiveWindow(const char* displayName) {
    if (displayName != nullptr) {
        m_displayName = displayName;
        m_useEnvironment = false;
    }
}

X11ActiveWindow::~X11ActiveWindow() {
    if (m_display != nullptr) {
        XSync(m_display, False);
        X11Errors::release(m_display);
        XCloseDisplay(m_display);
    }
}

Display* X11ActiveWindow::display() {
    if (!m_triedOpen) {
        m_triedOpen = true;
        m_display = XOpenDisplay(m_useEnvironment ? nullptr : m_displayName.c_str());
        if (m_display != nullptr) {
            X11Errors::adopt(m_display);
        }
    }
    return m_display;
}

bool X11ActiveWindow::isConnected() {
    return display() != nullptr;
}

bool X11ActiveWindow::hasActiveWindowSupport() {
    Display* d = display();
    if (d == nullptr) {
        return false;
    }
    X11ErrorTrap trap(d);
    const Window root = DefaultRootWindow(d);
    // A window manager that quit leaves its properties behind: its check window must still exist and
    // point to itself.
    Property check(d, root, atom(d, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (!check.has32()) {
        return false;
    }
    const auto wmWindow = static_cast<Window>(check.long32(0));
    Property self(d, wmWindow, atom(d, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (trap.failed() || !self.has32() || static_cast<Window>(self.long32(0)) != wmWindow) {
        return false;
    }
    Property supported(d, root, atom(d, "_NET_SUPPORTED"), XA_ATOM);
    const Atom wanted = atom(d, "_NET_ACTIVE_WINDOW");
    for (unsigned long i = 0; supported.has32(i + 1); ++i) {
        if (static_cast<Atom>(supported.long32(i)) == wanted) {
            return true;
        }
    }
    return false;
}

unsigned long X11ActiveWindow::clientWindowOf(unsigned long window) {
    // The focus may sit on a child of the program's top-level window (or, with a reparenting window
    // manager, the top-level may sit inside a frame): the window that carries WM_CLASS is the program's.
    Display* d = display();
    const Window root = DefaultRootWindow(d);
    Window current = window;
    while (current != 0 && current != root) {
        XClassHint hint{};
        if (XGetClassHint(d, current, &hint) != 0) {
            XFree(hint.res_name);
            XFree(hint.res_class);
            return current;
        }
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, current, &rootReturn, &parent, &children, &count) == 0) {
            return 0;
        }
        if (children != nullptr) {
            XFree(children);
        }
        current = parent;
    }
    return 0;
}

std::optional<X11ActiveWindow::Info> X11ActiveWindow::infoOf(unsigned long window) {
    Display* d = display();
    X11ErrorTrap trap(d);
    Info info;
    info.window = window;
    XClassHint hint{};
    if (XGetClassHint(d, window, &hint) != 0) {
        info.instanceName = hint.res_name != nullptr ? hint.res_name : "";
        info.className = hint.res_class != nullptr ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    Property pid(d, window, atom(d, "_NET_WM_PID"), XA_CARDINAL);
    if (pid.has32()) {
        info.pid = pid.long32(0);
    }
    info.gtkApplicationId = Property(d, window, atom(d, "_GTK_APPLICATION_ID")).text();
    info.kdeDesktopFile = Property(d, window, atom(d, "_KDE_NET_WM_DESKTOP_FILE")).text();
    info.title = Property(d, window, atom(d, "_NET_WM_NAME"), atom(d, "UTF8_STRING")).text();
    if (info.title.empty()) {
        info.title = Property(d, window, XA_WM_NAME).text();
    }
    if (trap.failed()) {
        return std::nullopt;  // the window went away while we looked at it
    }
    return info;
}

unsigned long X11ActiveWindow::focusedWindow(bool managed, bool* noneActive) {
    Display* d = display();
    Window window = 0;
    if (managed) {
        X11ErrorTrap trap(d);
        Property active(d, DefaultRootWindow(d), atom(d, "_NET_ACTIVE_WINDOW"), XA_WINDOW);
        if (active.has32()) {
            window = static_cast<Window>(active.long32(0));
        }
    }
    if (noneActive != nullptr) {
        *noneActive = managed && window == 0;
    }
    if (window == 0) {
        int revert = 0;
        XGetInputFocus(d, &window, &revert);
    }
    return window;
}

std::optional<X11ActiveWindow::Info> X11ActiveWindow::activeWindow() {
    Display* d = display();
    if (d == nullptr) {
        return std::nullopt;
    }
    const Window window = focusedWindow(hasActiveWindowSupport());
    if (window == None || window == PointerRoot) {
        return std::nullopt;
    }
    X11ErrorTrap trap(d);
    const unsigned long client = clientWindowOf(window);
    if (trap.failed() || client == 0) {
        return std::nullopt;
    }
    return infoOf(client);
}

bool X11ActiveWindow::isDesktopBackground(unsigned long window) {
    Display* d = display();
    X11ErrorTrap trap(d);
    Property types(d, window, atom(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM);
    const Atom desktop = atom(d, "_NET_WM_WINDOW_TYPE_DESKTOP");
    for (unsigned long i = 0; types.has32(i + 1); ++i) {
        if (static_cast<Atom>(types.long32(i)) == desktop) {
            return !trap.failed();
        }
    }
    return false;
}

bool X11ActiveWindow::isWindowManagersOwn(unsigned long window) {
    // Where a window manager may park the focus when it gives it to nobody (openbox does).
    Display* d = display();
    X11ErrorTrap trap(d);
    Property check(d, DefaultRootWindow(d), atom(d, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    return check.has32() && static_cast<Window>(check.long32(0)) == window && !trap.failed();
}

X11ActiveWindow::Focus X11ActiveWindow::focus() {
    Display* d = display();
    if (d == nullptr) {
        return {};
    }
    const bool managed = hasActiveWindowSupport();
    const Window root = DefaultRootWindow(d);
    bool noneActive = false;
    const Window window = focusedWindow(managed, &noneActive);
    if (window == None || window == root) {
        return {Holder::nothing, std::nullopt};
    }
    if (window == PointerRoot) {
        // The keys go to the window under the pointer: nowhere when that is the bare root.
        Window rootReturn = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned int mask = 0;
        if (XQueryPointer(d, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask) == 0) {
            return {};
        }
        if (child == None) {
            return {Holder::nothing, std::nullopt};
        }
        return {};
    }
    if (managed && isWindowManagersOwn(window)) {
        return {Holder::nothing, std::nullopt};
    }
    X11ErrorTrap trap(d);
    const unsigned long client = clientWindowOf(window);
    if (trap.failed()) {
        return {};
    }
    if (isDesktopBackground(client != 0 ? client : window)) {
        return {Holder::nothing, std::nullopt};
    }
    if (client == 0) {
        // With no active window, the window manager parks the focus on a window of its own (mutter's
        // no-focus window): no program's.
        return noneActive ? Focus{Holder::nothing, std::nullopt} : Focus{};
    }
    std::optional<Info> info = infoOf(client);
    if (!info) {
        return {};
    }
    return {Holder::window, std::move(info)};
}

bool X11ActiveWindow::activate(unsigned long window) {
    Display* d = display();
    if (d == nullptr || window == 0) {
        return false;
    }
    const bool managed = hasActiveWindowSupport();
    X11ErrorTrap trap(d);
    if (managed) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom(d, "_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager: the user asked for it, no focus-stealing prevention
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(d, window, &attributes) == 0 || attributes.map_state != IsViewable) {
            return false;
        }
        XRaiseWindow(d, window);
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
    }
    return !trap.failed();
}

std::optional<X11ActiveWindow::Icon> X11ActiveWindow::icon(unsigned long window, int side) {
    Display* d = display();
    if (d == nullptr) {
        return std::nullopt;
    }
    X11ErrorTrap trap(d);
    Property icons(d, window, atom(d, "_NET_WM_ICON"), XA_CARDINAL, LONG_MAX / 4);
    if (trap.failed() || !icons.has32(2)) {
        return std::nullopt;
    }
    // A list of width, height and width × height ARGB values, one per size.
    std::optional<Icon> best;
    unsigned long at = 0;
    while (at + 2 <= icons.count()) {
        const long width = icons.long32(at);
        const long height = icons.long32(at + 1);
        if (width <= 0 || height <= 0 || at + 2 + static_cast<unsigned long>(width * height) > icons.count()) {
            break;
        }
        const bool better = !best || std::abs(width - side) < std::abs(best->width - side) ||
                            (std::abs(width - side) == std::abs(best->width - side) && width > best->width);
        if (better) {
            Icon icon;
            icon.width = static_cast<int>(width);
            icon.height = static_cast<int>(height);
            icon.argb.reserve(static_cast<std::size_t>(width * height));
            for (long i = 0; i < width * height; ++i) {
                icon.argb.push_back(static_cast<std::uint32_t>(icons.long32(at + 2 + static_cast<unsigned long>(i))));
            }
            best = std::move(icon);
        }
        at += 2 + static_cast<unsigned long>(width * height);
    }
    return best;
}
