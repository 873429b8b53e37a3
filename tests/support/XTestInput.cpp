#include "support/XTestInput.h"

#include "platform/desktop/x11/X11Errors.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestInput::XTestInput(const char* display) : m_display(XOpenDisplay(display)) {
    if (m_display) {
        X11Errors::adopt(m_display);
    }
}

XTestInput::~XTestInput() {
    if (m_display) {
        for (const int code : std::set<int>(m_heldKeyCodes)) {
            XTestFakeKeyEvent(m_display, static_cast<unsigned>(code), False, CurrentTime);
        }
        for (const int button : std::set<int>(m_heldButtons)) {
            XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), False, CurrentTime);
        }
        if (m_touchedLocks) {
            lockModifier(LockMask | Mod2Mask, false);
        }
        XSync(m_display, False);
        X11Errors::release(m_display);
        XCloseDisplay(m_display);
    }
}

int XTestInput::keyCode(std::uint32_t keysym) {
    return XKeysymToKeycode(m_display, keysym);
}

void XTestInput::resetKeyboard() {
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    for (int code = 8; code < 256; ++code) {
        if ((keys[code / 8] & (1 << (code % 8))) != 0) {
            XTestFakeKeyEvent(m_display, static_cast<unsigned>(code), False, CurrentTime);
        }
    }
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    const unsigned buttonMasks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
    for (unsigned button = 1; button <= 5; ++button) {
        if ((mask & buttonMasks[button - 1]) != 0) {
            XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        }
    }
    lockModifier(LockMask | Mod2Mask, false);
    m_heldKeyCodes.clear();
    m_heldButtons.clear();
}

void XTestInput::noteLockKey(std::uint32_t keysym) {
    m_touchedLocks = m_touchedLocks || keysym == XK_Caps_Lock || keysym == XK_Num_Lock;
}

void XTestInput::press(std::uint32_t keysym) {
    noteLockKey(keysym);
    m_heldKeyCodes.insert(keyCode(keysym));
    XTestFakeKeyEvent(m_display, static_cast<unsigned>(keyCode(keysym)), True, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::release(std::uint32_t keysym) {
    m_heldKeyCodes.erase(keyCode(keysym));
    XTestFakeKeyEvent(m_display, static_cast<unsigned>(keyCode(keysym)), False, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::tap(std::uint32_t keysym) {
    press(keysym);
    release(keysym);
}

void XTestInput::tapKeyCode(int code) {
    XTestFakeKeyEvent(m_display, static_cast<unsigned>(code), True, CurrentTime);
    XTestFakeKeyEvent(m_display, static_cast<unsigned>(code), False, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::swapKeyCodes(int firstCode, int secondCode) {
    int perKeyCode = 0;
    KeySym* firstSyms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(firstCode), 1, &perKeyCode);
    int secondPer = 0;
    KeySym* secondSyms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(secondCode), 1, &secondPer);
    if (firstSyms && secondSyms && perKeyCode == secondPer) {
        XChangeKeyboardMapping(m_display, firstCode, perKeyCode, secondSyms, 1);
        XChangeKeyboardMapping(m_display, secondCode, perKeyCode, firstSyms, 1);
        XSync(m_display, False);
    }
    XFree(firstSyms);
    XFree(secondSyms);
}

bool XTestInput::isMapped(std::uint32_t keysym) {
    if (m_display == nullptr) {
        return false;
    }
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(m_display, &minCode, &maxCode);
    int perCode = 0;
    KeySym* syms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    bool found = false;
    for (int i = 0; syms != nullptr && i < (maxCode - minCode + 1) * perCode; ++i) {
        found = found || syms[i] == keysym;
    }
    XFree(syms);
    return found;
}

void XTestInput::pressButton(int button) {
    m_heldButtons.insert(button);
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), True, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::releaseButton(int button) {
    m_heldButtons.erase(button);
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), False, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::movePointer(int x, int y) {
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::focus(unsigned long window) {
    X11Errors::take(m_display);
    XRaiseWindow(m_display, window);
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);
    X11Errors::take(m_display);  // a window already gone: the caller's wait for the focus fails
}

bool XTestInput::focusIsWithin(unsigned long window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    while (focus != 0 && focus != PointerRoot) {
        if (focus == window) {
            return true;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        const Status listed = XQueryTree(m_display, focus, &root, &parent, &children, &count);
        if (children != nullptr) {
            XFree(children);
        }
        if (listed == 0 || parent == root) {
            break;
        }
        focus = parent;
    }
    X11Errors::take(m_display);
    return false;
}

unsigned XTestInput::lockState() {
    XkbStateRec state;
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    return state.locked_mods;
}

bool XTestInput::capsLockOn() {
    return (lockState() & LockMask) != 0;
}

bool XTestInput::numLockOn() {
    return (lockState() & Mod2Mask) != 0;
}

void XTestInput::lockModifier(unsigned mask, bool on) {
    XkbLockModifiers(m_display, XkbUseCoreKbd, mask, on ? mask : 0);
    XSync(m_display, False);
}

void XTestInput::setCapsLock(bool on) {
    m_touchedLocks = true;
    lockModifier(LockMask, on);
}

void XTestInput::setNumLock(bool on) {
    m_touchedLocks = true;
    lockModifier(Mod2Mask, on);
}

bool XTestInput::grabAsAnotherApplication(std::uint32_t keysym, unsigned modifierMask) {
    X11Errors::take(m_display);
    XGrabKey(m_display, keyCode(keysym), modifierMask, DefaultRootWindow(m_display), False, GrabModeAsync,
             GrabModeAsync);
    XSync(m_display, False);
    return X11Errors::take(m_display) == Success;
}

void XTestInput::ungrabAsAnotherApplication(std::uint32_t keysym, unsigned modifierMask) {
    XUngrabKey(m_display, keyCode(keysym), modifierMask, DefaultRootWindow(m_display));
    XSync(m_display, False);
}
