#pragma once

// Plain xcb, no Qt: the X11 macros and Qt's headers do not mix.

#include <cstdint>

struct xcb_connection_t;

// The EWMH window states that keep a window out of the taskbar and the pager.
namespace X11WindowState {

// Adds (`skip` true) or removes _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER on `window`.
// A mapped window under a window manager is changed by the EWMH client message to the root, which the
// manager applies; otherwise (unmapped, or no manager running) the property is written directly, where
// a manager reads it when the window is mapped. False when the X request failed.
bool setSkipTaskbar(xcb_connection_t* connection, std::uint32_t root, std::uint32_t window, bool skip);

// Whether `window`'s _NET_WM_STATE holds both skip states now.
bool skipsTaskbar(xcb_connection_t* connection, std::uint32_t window);

// Whether an EWMH window manager runs on `root` (its _NET_SUPPORTING_WM_CHECK names a live window).
bool windowManagerRuns(xcb_connection_t* connection, std::uint32_t root);

}  // namespace X11WindowState
