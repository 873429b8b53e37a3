#include "support/XTestInput.h"

#include "platform/linux/X11Errors.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestInput::XTestInput() : m_display(XOpenDisplay(nullptr)) {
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
        if (capsLockOn()) {
            tap(XK_Caps_Lock);
        }
        if (numLockOn()) {
            tap(XK_Num_Lock);
        }
        XSync(m_display, False);
        X11Errors::release(m_display);
        XCloseDisplay(m_display);
    }
}

int XTestInput::keyCode(std::uint32_t keysym) {
    return XKeysymToKeycode(m_display, keysym);
}

void XTestInput::press(std::uint32_t keysym) {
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
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);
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
