#pragma once

class QWidget;
struct ViewEnvironment;

// When a page may move: only while it can be seen, and only when the desktop wants animations. Quelvox
// stays up all day; a motion that runs behind a hidden or minimized window, or on a desktop that asked
// for none, costs wake-ups and helps nobody.
namespace DesktopMotion {

// The desktop's animations switch as the environment's desktop reports it (GNOME's own setting, or GTK's
// over XSETTINGS); where no desktop is asked (pictures, most tests): none.
bool wanted(const ViewEnvironment& environment);

// Whether `widget` is on screen now: shown, and its window not minimized (a minimized window's widgets
// still count as visible to Qt).
bool isSeen(const QWidget* widget);

}  // namespace DesktopMotion
