#pragma once

#include <QIcon>
#include <QString>

// A program with a window on the desktop, as the workspace sees it. Its identifier stands where other
// systems have an application bundle identifier: the desktop-file id ("org.gnome.gedit", "firefox-esr")
// when one is known, else the class half of the window's WM_CLASS.
struct RunningApplication {
    QString bundleID;
    QString localizedName;  // the desktop file's Name, else the WM_CLASS class
    QIcon icon;             // the desktop file's Icon, else the window's own (_NET_WM_ICON); may be null
    qint64 processIdentifier = 0;
    quint64 window = 0;            // its X window; 0 for a native Wayland program
    quint64 compositorWindow = 0;  // the compositor's own id of a native Wayland program's window (sway)
    bool isInstalled = false;      // a desktop file names it
};

// An application that a desktop file declares, whether or not it runs.
struct InstalledApplication {
    QString bundleID;
    QString localizedName;
    QIcon icon;
    QString desktopFile;
};
