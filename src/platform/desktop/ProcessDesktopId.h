#pragma once

#include "platform/desktop/DesktopEntries.h"
#include "platform/desktop/RunningApplication.h"

#include <QString>

#include <optional>

// The installed application a running process belongs to, from what /proc tells of it, for desktops
// that name the focused program only by its process (GNOME and KDE on Wayland, through the
// accessibility bus). In order:
// - GIO_LAUNCHED_DESKTOP_FILE in its environment, as GLib's launchers and the desktops set it; not when
//   GIO_LAUNCHED_DESKTOP_FILE_PID names another process (the variable was inherited, say by a program
//   started from a terminal the launcher started);
// - the systemd unit of its control group, where the desktops start each application
//   ("app-gnome-org.gnome.TextEditor-4242.scope", "app-org.kde.konsole@0f3a.service"), whose middle
//   part is the desktop-file id;
// - its executable, matched to the program a desktop file's Exec starts, or to a desktop-file id.
// Each is taken only when a desktop file of that id is installed.
namespace ProcessDesktopId {

std::optional<InstalledApplication> of(qint64 pid, DesktopEntries& entries,
                                       const QString& procRoot = QStringLiteral("/proc"));

// The desktop-file id in a systemd unit name of an application, as the desktops start them; empty when
// the unit is not one.
QString fromUnitName(const QString& unit);

}  // namespace ProcessDesktopId
