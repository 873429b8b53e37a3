#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

// The window the user works in and what it says about its program, over EWMH where a window manager
// offers it (_NET_ACTIVE_WINDOW) and the input focus's top-level window where none runs; and bringing a
// window forward. Synchronous round trips on a connection of its own, opened on first use. Plain Xlib,
// no Qt. One thread uses an instance.
class X11ActiveWindow {
public:
    struct Info {
        unsigned long window = 0;
        long pid = 0;                  // _NET_WM_PID; 0 when the window does not say
        std::string instanceName;      // WM_CLASS, first half
        std::string className;         // WM_CLASS, second half
        std::string gtkApplicationId;  // _GTK_APPLICATION_ID
        std::string kdeDesktopFile;    // _KDE_NET_WM_DESKTOP_FILE
        std::string title;             // _NET_WM_NAME, else WM_NAME
    };
    struct Icon {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> argb;  // row by row
    };

    // Who has the keyboard: a program's window; nothing (no active window and the focus on the root, on
    // none, on the window manager's own window or on the desktop's background window, as after a click on
    // the empty desktop); or it cannot be told (no display, a window that names no program, the focus
    // following the pointer onto a window).
    enum class Holder { window, nothing, unknown };
    struct Focus {
        Holder holder = Holder::unknown;
        std::optional<Info> window;  // for `window`
    };

    // `displayName` null: $DISPLAY.
    explicit X11ActiveWindow(const char* displayName = nullptr);
    ~X11ActiveWindow();
    X11ActiveWindow(const X11ActiveWindow&) = delete;
    X11ActiveWindow& operator=(const X11ActiveWindow&) = delete;

    bool isConnected();
    // Whether an EWMH window manager runs and keeps _NET_ACTIVE_WINDOW.
    bool hasActiveWindowSupport();
    std::optional<Info> activeWindow();
    Focus focus();
    // Asks the window manager to activate the window, or without one gives it the input focus.
    bool activate(unsigned long window);
    // The window's _NET_WM_ICON closest to `side` pixels (the larger when two are as close).
    std::optional<Icon> icon(unsigned long window, int side);

private:
    Display* display();
    std::optional<Info> infoOf(unsigned long window);
    unsigned long clientWindowOf(unsigned long window);
    // The window that has the focus: the active one where a window manager keeps it, else the X input
    // focus (None, PointerRoot or a window). `noneActive`: the window manager names no active window.
    unsigned long focusedWindow(bool managed, bool* noneActive = nullptr);
    bool isDesktopBackground(unsigned long window);
    bool isWindowManagersOwn(unsigned long window);

    std::string m_displayName;
    bool m_useEnvironment = true;
    Display* m_display = nullptr;
    bool m_triedOpen = false;
};
