#pragma once

#include "platform/desktop/RunningApplication.h"

#include <optional>

// The applications of the desktop: which one the user works in (the frontmost), bringing one forward,
// and the installed ones by identifier. Main thread.
class ApplicationWorkspace {
public:
    virtual ~ApplicationWorkspace() = default;

    // The application of the active window; nothing when no window is active.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // Brings the application's window forward and gives it the keyboard; false when it could not.
    virtual bool activate(const RunningApplication& application) = 0;
    // The installed application of an identifier; nothing when no desktop file declares it.
    virtual std::optional<InstalledApplication> installedApplication(const QString& bundleID) = 0;

    // The session's desktop: X11's view, or on sway its own.
    static ApplicationWorkspace& shared();
};
