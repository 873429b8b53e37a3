#pragma once

#include "hotkeys/HotkeyOption.h"
#include "platform/desktop/InputRoute.h"

#include <QString>

// How the recording key is pressed on this desktop, as the wizard's key step and try-it step say it: the
// key to press, and whether it is held while talking or pressed once to start and again to stop. On X11
// and with keyboard devices the chosen key is held. A Wayland desktop may bind a combination in place of
// a lone modifier (Plasma: Ctrl+Alt+D), which is then the key to press; a desktop that runs Quelvox's
// toggle command on a shortcut of the user's own choosing names no key Quelvox could show.
struct RecordingKeyUse {
    enum class Press {
        hold,          // held while talking, let go to stop
        toggle,        // pressed once to start, again to stop
        holdShortcut,  // a combination kept down while talking (a quick tap does not start a dictation)
    };

    // The key as the wizard names it: the choice's display name, the custom shortcut's text, or what the
    // desktop bound instead; empty where the desktop's own settings choose the key.
    QString name;
    Press press = Press::hold;
    // The desktop bound `name` in place of the key chosen in Quelvox.
    bool boundInstead = false;
    // The desktop's own settings choose the key: a choice made in Quelvox changes nothing.
    bool desktopChooses = false;

    // `chosenName`: the chosen key as Quelvox names it (the custom shortcut's text for custom); `desktop`:
    // the session's XDG_CURRENT_DESKTOP; `quickTapStarts`: whether a brief press starts hands-free
    // recording, which lets a combination toggle.
    static RecordingKeyUse of(const InputRoute& route, const QString& desktop, HotkeyOption option,
                              const QString& chosenName, bool quickTapStarts);

    // Whether a desktop's description of a key ("Right Ctrl", "Control_R") names the single key `option`.
    static bool names(const QString& description, HotkeyOption option);
};
