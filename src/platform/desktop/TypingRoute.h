#pragma once

#include <QString>

// How a finished dictation reaches the program the user types in on this desktop, as the log and the
// tray's Hotkey menu tell the user.
struct TypingRoute {
    enum class Kind {
        none,             // not chosen yet
        keys,             // keys reach every program (X11)
        virtualKeyboard,  // a virtual keyboard of the Wayland compositor's seat reaches every program
        remoteDesktop,    // the desktop's RemoteDesktop portal reaches every program, once the user allowed it
        x11Programs,      // keys reach the X11 programs of a Wayland desktop; elsewhere the clipboard
        clipboardOnly,    // no keys at all: the user pastes
    };

    Kind kind = Kind::none;
    // The route in a few words: "clipboard only — paste with Ctrl+V".
    QString description;

    bool operator==(const TypingRoute&) const = default;

    static TypingRoute none();
    static TypingRoute keys();
    static TypingRoute virtualKeyboard();
    static TypingRoute remoteDesktop();
    static TypingRoute x11Programs();
    static TypingRoute clipboardOnly();
};
