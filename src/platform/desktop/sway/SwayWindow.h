#pragma once

#include <QString>

// A window of sway's tree, as its IPC describes it: a native Wayland program's (an app id) or an X11
// program's on XWayland (an X window and its WM_CLASS).
struct SwayWindow {
    qint64 id = 0;  // sway's con_id, what "[con_id=…]" commands address
    qint64 pid = 0;
    QString appId;          // Wayland programs only; may be empty
    quint64 x11Window = 0;  // X11 programs only
    QString windowClass;    // the class half of WM_CLASS, X11 programs only
    QString windowInstance;

    bool isX11() const { return x11Window != 0; }
};
