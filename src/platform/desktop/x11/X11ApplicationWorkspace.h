#pragma once

#include "platform/desktop/ApplicationWorkspace.h"
#include "platform/desktop/DesktopEntries.h"

#include <QByteArray>

#include <memory>

class X11ActiveWindow;

// ApplicationWorkspace over X11 and the desktop files: the active window's program, identified by its
// _GTK_APPLICATION_ID or _KDE_NET_WM_DESKTOP_FILE, else the desktop file matching its WM_CLASS, else the
// WM_CLASS class itself.
class X11ApplicationWorkspace final : public ApplicationWorkspace {
public:
    // `displayName` empty: $DISPLAY.
    explicit X11ApplicationWorkspace(QByteArray displayName = {}, DesktopEntries entries = DesktopEntries());
    ~X11ApplicationWorkspace() override;

    std::optional<RunningApplication> frontmostApplication() override;
    // Nobody after a click on the empty desktop: no active window, the focus on the root, on none, on the
    // window manager's own window or on the desktop's background window.
    KeyboardFocus keyboardFocus() override;
    bool activate(const RunningApplication& application) override;
    std::optional<InstalledApplication> installedApplication(const QString& bundleID) override;

    // The size asked of a window's own icon when no desktop file gives one.
    static constexpr int kIconSide = 64;

private:
    std::unique_ptr<X11ActiveWindow> m_x11;
    DesktopEntries m_entries;
};
