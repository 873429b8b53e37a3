#pragma once

struct _XDisplay;

// Owns CLIPBOARD on a connection of its own and never answers a request: a hung program, or a remote
// clipboard that takes forever. The selection goes back to nobody when the object goes. No Qt header.
class X11SilentClipboardOwner {
public:
    X11SilentClipboardOwner();
    ~X11SilentClipboardOwner();
    X11SilentClipboardOwner(const X11SilentClipboardOwner&) = delete;
    X11SilentClipboardOwner& operator=(const X11SilentClipboardOwner&) = delete;
    bool owns() const { return m_owns; }

private:
    _XDisplay* m_display = nullptr;
    bool m_owns = false;
};
