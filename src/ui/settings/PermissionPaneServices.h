#pragma once

#include "platform/desktop/PermissionChecks.h"

#include <QFuture>
#include <QString>

#include <functional>

class AppRelauncher;

// What the Permissions tab reads and reaches outside the program; tests give their own.
struct PermissionPaneServices {
    // Each read afresh at every call, answered later: nothing here may wait on the window's thread.
    std::function<QFuture<PermissionChecks::Check>()> checkMicrophone;
    std::function<QFuture<PermissionChecks::Check>()> checkAccessibility;
    // Switches the session's accessibility on, asks the desktop again for keys it refused (its dialog), and
    // asks the accessibility bus for the focused program (the answer is not needed: asking makes the bus
    // start serving us).
    std::function<void()> turnOnAccessibility;
    // Opens the desktop's sound settings; false when no program for them could be started.
    std::function<bool()> openSoundSettings;
    // Whether a program for the sound settings is installed; unset: found out by opening them.
    std::function<bool()> canOpenSoundSettings = {};
    AppRelauncher& relauncher;
    // Where "Still stuck?" sends the user: the support address, else the feedback form when this build has
    // somewhere to send it, else the project's web site; with none of them, where Quelvox came from.
    struct SupportContact {
        QString email;
        bool sendsFeedback = false;
        QString website = {};
    };
    SupportContact support;

    // The session's sound server and desktop, the desktop's sound settings, this program.
    static PermissionPaneServices standard();
};
