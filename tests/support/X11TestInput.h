#pragma once

// What the insertion tests do to the session's X server as the user would: focus a window, hold a key,
// switch Caps Lock. Each call opens its own connection to $DISPLAY. Plain Xlib (no Qt headers here).

// Gives the window the input focus (and raises it), as a click would without a window manager.
bool focusX11Window(unsigned long window);
// Whether the X input focus is on the window or inside it.
bool x11FocusIsWithin(unsigned long window);
// Presses or releases the key of `keysym` through XTest, as the user's keyboard would.
void setX11KeyDown(unsigned long keysym, bool down);
// Locks or unlocks Caps Lock, or Num Lock (Mod2 on common keymaps).
void setX11CapsLock(bool on);
void setX11NumLock(bool on);
bool x11CapsLockIsOn();

// Owns CLIPBOARD on a connection of its own and never answers a request: a hung program, or a remote
// clipboard that takes forever. The selection goes back to nobody when the object goes.
class X11SilentClipboardOwner {
public:
    X11SilentClipboardOwner();
    ~X11SilentClipboardOwner();
    X11SilentClipboardOwner(const X11SilentClipboardOwner&) = delete;
    X11SilentClipboardOwner& operator=(const X11SilentClipboardOwner&) = delete;
    bool owns() const { return m_owns; }

private:
    struct _XDisplay* m_display = nullptr;
    bool m_owns = false;
};
