#pragma once

struct _XDisplay;

// The desktop's background window, as a file manager draws it (pcmanfm --desktop, xfdesktop): a window of
// the type _NET_WM_WINDOW_TYPE_DESKTOP that covers the screen under every other one and takes the focus
// when the user clicks the empty desktop. On a connection of its own; gone with the object. No Qt header.
class X11DesktopBackground {
public:
    // `display` null: $DISPLAY.
    explicit X11DesktopBackground(const char* display = nullptr);
    ~X11DesktopBackground();
    X11DesktopBackground(const X11DesktopBackground&) = delete;
    X11DesktopBackground& operator=(const X11DesktopBackground&) = delete;

    bool isShown() const { return m_window != 0; }
    unsigned long window() const { return m_window; }

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
};
