#pragma once

#include "platform/desktop/ApplicationWorkspace.h"
#include "platform/desktop/DesktopEntries.h"
#include "platform/desktop/sway/SwayIpc.h"

#include <memory>

// ApplicationWorkspace of a sway session. X11 knows only the X11 programs on XWayland, and its active
// window stays on the last of them while a native Wayland program has the focus; sway knows which window
// really has it. An X11 window there: the X11 workspace answers as on an X11 desktop. A Wayland window:
// its program by its app id (the desktop-file id, or a desktop file's StartupWMClass). Either is brought
// forward through sway. Should sway not answer, the X11 workspace answers as it would without it.
class SwayApplicationWorkspace final : public ApplicationWorkspace {
public:
    SwayApplicationWorkspace(std::unique_ptr<ApplicationWorkspace> x11, SwayIpc ipc,
                             DesktopEntries entries = DesktopEntries());

    std::optional<RunningApplication> frontmostApplication() override;
    // Nobody when sway says an empty workspace has the focus.
    KeyboardFocus keyboardFocus() override;
    bool activate(const RunningApplication& application) override;
    std::optional<InstalledApplication> installedApplication(const QString& bundleID) override;

private:
    // The program of the window sway names as focused; X11's guess when sway did not answer.
    std::optional<RunningApplication> frontmostOf(const Result<std::optional<SwayWindow>, SwayIpc::Error>& focused);
    std::optional<RunningApplication> waylandApplication(const SwayWindow& window);

    std::unique_ptr<ApplicationWorkspace> m_x11;
    SwayIpc m_ipc;
    DesktopEntries m_entries;
    bool m_toldUnanswered = false;
};
