#pragma once

#include <cstdint>

struct xcb_connection_t;

// What the recorder panels and toasts tell the window manager about themselves, set on the X11
// window before it is mapped. Kept apart from Qt code, whose headers and X11's do not mix.
namespace X11PanelHints {

enum class WindowType { notification, utility, dock };

// WM_HINTS with input false (never give us the keyboard), _NET_WM_USER_TIME 0 (do not raise or focus
// on map), _NET_WM_STATE ABOVE, STICKY, SKIP_TASKBAR and SKIP_PAGER (added to what is there), and the
// window type (a notification also names utility, for window managers that know no notification).
void apply(xcb_connection_t* connection, std::uint32_t window, WindowType type);

// Whether a compositing manager owns _NET_WM_CM_Sn for the connection's default screen: only then do
// translucent pixels look translucent.
bool compositingManagerRunning(xcb_connection_t* connection);

}  // namespace X11PanelHints
