#pragma once

#include <optional>
#include <string>
#include <vector>

// Another program's windows as a window manager would see them and act on them, over a connection of
// the test's own. Kept apart from Qt code: Xlib's macros break Qt headers.
namespace X11Windows {

// Asks the window with this X11 id to close the way a window manager does (WM_DELETE_WINDOW), so the
// app sees a user's close rather than one of its own. False when the display cannot be opened.
bool requestClose(unsigned long window);

// The top-level windows of the process `pid` (_NET_WM_PID) that are on screen, of the ordinary kind
// (_NET_WM_WINDOW_TYPE normal or none): its main window and dialogs, not its panels.
std::vector<unsigned long> shownOrdinaryWindows(long pid);
// The same with every kind of window the window manager sees: panels and the like as well.
std::vector<unsigned long> shownWindows(long pid);
// Every window of the process on screen, also those the window manager never sees (override-redirect
// menus, tooltips and panels); on `display` (nullptr: $DISPLAY).
std::vector<unsigned long> everyShownWindow(long pid, const char* display = nullptr);

// Where a window lies on its screen, and whether it bypasses the window manager (override-redirect).
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool overrideRedirect = false;
};
// `window`'s placement (0: the root window, the whole screen) on `display` (nullptr: $DISPLAY); nothing
// when there is no such window.
std::optional<Placement> placement(unsigned long window, const char* display = nullptr);

// The window's _NET_WM_STATE atoms by name ("_NET_WM_STATE_SKIP_TASKBAR", …).
std::vector<std::string> states(unsigned long window);

// On `display` (nullptr: $DISPLAY):
// The windows the window manager manages (_NET_CLIENT_LIST) that belong to the process `pid`.
std::vector<unsigned long> managedWindows(long pid, const char* display = nullptr);
// The process (_NET_WM_PID) of the window the window manager has made active (_NET_ACTIVE_WINDOW); 0 for
// none.
long activeWindowProcess(const char* display = nullptr);
// Whether `window` is on the screen (mapped, and so are the frames around it).
bool isViewable(unsigned long window, const char* display = nullptr);
// Takes `window` off the screen behind its program's back, as a window manager that drops it does: the
// program still counts it as shown. False when the display cannot be opened.
bool unmapBehindItsBack(unsigned long window, const char* display = nullptr);

}  // namespace X11Windows
