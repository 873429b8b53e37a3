#pragma once

#include "platform/desktop/ApplicationWorkspace.h"
#include "platform/desktop/DesktopEntries.h"

#include <QString>

#include <memory>

// ApplicationWorkspace of a Wayland desktop that tells no client which window has the focus (GNOME,
// KDE Plasma). X11 knows only the X11 programs on XWayland, and keeps naming the last of them active
// while a native Wayland program has the focus; the accessibility bus names the program with the focus,
// by process. An X11 program: X11's answer, as on an X11 desktop. Any other: its installed application
// as /proc tells it (ProcessDesktopId), else the name it gives the bus. Quelvox's own: X11's answer, as
// its windows are never the program dictated into. Only X11 windows can be brought forward.
class AtspiApplicationWorkspace final : public ApplicationWorkspace {
public:
    // The most a question waits for the bus: its calls give up after half a second each.
    static constexpr int kAnswerWaitMs = 1000;

    AtspiApplicationWorkspace(std::unique_ptr<ApplicationWorkspace> x11, DesktopEntries entries = DesktopEntries());

    std::optional<RunningApplication> frontmostApplication() override;
    bool activate(const RunningApplication& application) override;
    std::optional<InstalledApplication> installedApplication(const QString& bundleID) override;

private:
    std::unique_ptr<ApplicationWorkspace> m_x11;
    DesktopEntries m_entries;
};
