#pragma once

#include <cstdint>

struct xcb_connection_t;

// The X11 side of watching the desktop: kept apart from Qt code, whose headers and X11's do not mix.
namespace X11Desktop {

// Interns _NET_CURRENT_DESKTOP and makes sure this connection hears property changes on the first
// screen's root window (adding to, never replacing, what the connection already selected there).
// Returns the atom, or 0 when the server does not answer.
std::uint32_t watchCurrentDesktop(xcb_connection_t* connection);

// Whether `event` (an xcb_generic_event_t) reports a new value of the property `atom`.
bool isRootPropertyChange(const void* event, std::uint32_t atom);

}  // namespace X11Desktop
