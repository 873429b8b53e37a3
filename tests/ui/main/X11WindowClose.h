#pragma once

// Asks the window with this X11 id to close the way a window manager does (WM_DELETE_WINDOW), so
// the app sees a user's close rather than one of its own. False when the display cannot be opened.
// Kept apart from Qt code: Xlib's macros break Qt headers.
bool requestX11WindowClose(unsigned long windowId);
