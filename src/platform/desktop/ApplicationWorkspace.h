#pragma once

#include "platform/desktop/RunningApplication.h"

#include <optional>

// The applications of the desktop: which one the user works in (the frontmost), bringing one forward,
// and the installed ones by identifier. Main thread.
class ApplicationWorkspace {
public:
    virtual ~ApplicationWorkspace() = default;

    // Who has the keyboard focus: a program (the frontmost application); nobody, as the desktop says when
    // the user clicked its empty background (keys sent now reach no program); or the desktop cannot tell.
    struct KeyboardFocus {
        enum class Holder { program, nobody, unknown };
        Holder holder = Holder::unknown;
        std::optional<RunningApplication> application;  // for `program`

        // The program, or unknown without one.
        static KeyboardFocus of(std::optional<RunningApplication> application) {
            const Holder holder = application ? Holder::program : Holder::unknown;
            return {holder, std::move(application)};
        }
        static KeyboardFocus nobody() { return {Holder::nobody, std::nullopt}; }
    };

    // The application of the active window; nothing when no window is active.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // Here the frontmost application, else unknown; a desktop that can tell when nothing has the focus
    // says so.
    virtual KeyboardFocus keyboardFocus();
    // Brings the application's window forward and gives it the keyboard; false when it could not.
    virtual bool activate(const RunningApplication& application) = 0;
    // The installed application of an identifier; nothing when no desktop file declares it.
    virtual std::optional<InstalledApplication> installedApplication(const QString& bundleID) = 0;

    // The session's desktop: X11's view, or on sway its own.
    static ApplicationWorkspace& shared();
};
