#pragma once

#include <QMap>
#include <QString>

// How the recording key and the shortcuts reach Quelvox on this desktop, as the log, the tray's Hotkey
// menu, the settings and the first-run steps tell the user.
struct InputRoute {
    enum class Kind {
        none,             // no route: nothing sees keys (a headless or unknown session)
        x11,              // every key, through the X server
        desktopShortcut,  // shortcuts the desktop binds for us (the GlobalShortcuts portal)
        command,          // the running copy's commands, bound to keys in the desktop's own settings
        keyboardDevices,  // the keyboards' own events (/dev/input), opted into
    };

    Kind kind = Kind::none;
    // The route in a few words: "desktop shortcut (Plasma)".
    QString description;
    // What the user still has to allow or do for the route they asked for; empty when nothing.
    QString missingConsent;
    // What the desktop really bound, by shortcut ("dictate" → "Right Ctrl"), where it says.
    QMap<QString, QString> triggers;
    // What the user should know of the desktop's shortcuts, in a sentence: why a better route is not in
    // use ("Plasma did not bind Quelvox’s dictation shortcut."), or that it bound another key than the one
    // chosen. Empty when nothing.
    QString note = {};

    bool operator==(const InputRoute&) const = default;

    static InputRoute none();
    static InputRoute x11();
    // `desktop`: the desktop's own name ("Plasma", "GNOME").
    static InputRoute desktopShortcut(const QString& desktop);
    static InputRoute command();
    static InputRoute keyboardDevices();

    // The setting that opts into reading the keyboards' own events (off by default).
    static inline const QString kUseKeyboardDevicesKey = QStringLiteral("UseKeyboardDevices");
    // What adds this user to the group that may read the keyboards; it counts from the next login.
    static inline const QString kJoinInputGroup = QStringLiteral("sudo usermod -aG input $USER");
    static inline const QString kNoDeviceAccess =
        QStringLiteral("No access to keyboard devices: add yourself to the input group in a terminal with ") +
        kJoinInputGroup + QStringLiteral(", then log out and back in.");
};
