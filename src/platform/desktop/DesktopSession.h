#pragma once

#include <QString>

// What kind of desktop session Quelvox runs in, from the environment the session gives its programs.
namespace DesktopSession {

// A Wayland compositor runs the session (XDG_SESSION_TYPE, else WAYLAND_DISPLAY): X11 then reaches
// only the programs on XWayland.
bool isWayland();
// The desktop the session names (XDG_CURRENT_DESKTOP, a list such as "ubuntu:GNOME"); where that is
// unset, as when a compositor is started by hand from a console, the compositor its own socket variable
// names ("sway", "Hyprland"); else empty.
QString currentDesktop();
// The desktop's own name for the user ("Plasma", "GNOME", "sway"), from XDG_CURRENT_DESKTOP; empty
// when it names none.
QString desktopName();

}  // namespace DesktopSession
