/*
 * Drives and queries focus, keys and keyboard locks, with a short-lived connection for each call.
 * Nothing is remembered here between calls: the state lives in the X server and outlasts the
 * connection that set it. Without a display, the setters do nothing and the functions that return
 * a bool give false.
 */
#include "support/X11TestInput.h"

#include "platform/linux/X11ErrorTrap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

class Connection {
public:
    Connection() : m_display(XOpenDisplay(nullptr)) {}
    ~Connection() {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    Display* get() const { return m_display; }

private:
    Display* m_display;
};

}  // namespace

bool focusX11Window(unsigned long window) {
    Connection connection;
    Display* display = connection.get();
    if (display == nullptr) {
        return false;
    }
    // Focusing a window that is not viewable raises an X error, and Xlib's default handler would
    // end the process; the trap turns it into a false result.
    X11ErrorTrap trap(display);
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    return !trap.failed();
}

bool x11FocusIsWithin(unsigned long window) {
    Connection connection;
    Display* display = connection.get();
    if (display == nullptr) {
        return false;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    X11ErrorTrap trap(display);
    bool within = false;
    // Climbs from the focused window towards the root, since toolkits may focus a child. With
    // focus on C inside T inside a frame F, asking for T compares C, then T, and succeeds. Focus
    // values 0 (none) and PointerRoot name no window, so the loop is skipped.
    while (focus != 0 && focus != PointerRoot) {
        if (focus == window) {
            within = true;
            break;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        // Fails when the window has vanished since the focus was read; the answer is then false.
        if (XQueryTree(display, focus, &root, &parent, &children, &count) == 0) {
            break;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            break;
        }
        focus = parent;
    }
    return within;
}

// A key pressed with `down` true stays held after this returns, until a second call releases it.
void setX11KeyDown(unsigned long keysym, bool down) {
    Connection connection;
    Display* display = connection.get();
    if (display == nullptr) {
        return;
    }
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
}

namespace {

void lockModifier(unsigned int mask, bool on) {
    Connection connection;
    Display* display = connection.get();
    if (display == nullptr) {
        return;
    }
    // The first mask selects which locks to change and the second gives their values, so other
    // locks keep their state.
    XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0);
    XSync(display, False);
}

}  // namespace

void setX11CapsLock(bool on) {
    lockModifier(LockMask, on);
}

void setX11NumLock(bool on) {
    // Num Lock has no fixed modifier in the core protocol; Mod2 is its customary place.
    lockModifier(Mod2Mask, on);
}

bool x11CapsLockIsOn() {
    Connection connection;
    Display* display = connection.get();
    if (display == nullptr) {
        return false;
    }
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    // Tests the locked modifiers alone, so a Shift or Control key being held does not affect the
    // answer.
    return (state.locked_mods & LockMask) != 0;
}

X11SilentClipboardOwner::X11SilentClipboardOwner() : m_display(XOpenDisplay(nullptr)) {
    if (m_display == nullptr) {
        return;
    }
    const Window window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    XSetSelectionOwner(m_display, clipboard, window, CurrentTime);
    m_owns = XGetSelectionOwner(m_display, clipboard) == window;
}

X11SilentClipboardOwner::~X11SilentClipboardOwner() {
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}
