#pragma once

#include "hotkeys/HotkeyOption.h"

#include <QString>

// What to add to a Wayland desktop's own key bindings so that the recording key reaches Quelvox through
// its commands, for the desktop the session names (DesktopSession::currentDesktop): lines for the config files of
// sway and Hyprland, and the command of a custom shortcut elsewhere (on Plasma, where its settings take it).
namespace KeyBindingLines {

// The key's name in the desktop's bindings ("Control_R"); empty for a choice no one key stands for
// (Fn, two keys, a custom shortcut).
QString keyName(HotkeyOption option);

// The lines, one binding a line. A desktop that runs a binding only on the press, and a choice without a
// key name, get the toggle command: each press starts or stops a dictation.
QString lines(const QString& desktop, HotkeyOption option);

// Whether the lines follow the key chosen in Quelvox (sway's and Hyprland's config lines); elsewhere the
// key is chosen in the desktop's own settings, for the toggle command.
bool followsChoice(const QString& desktop);

// Whether the lines run only the toggle command: each press starts or stops a dictation, and nothing is
// held while talking.
bool toggles(const QString& desktop, HotkeyOption option);

// The shortcut the lines bind to the toggle where the choice names no one key (sway's and Hyprland's
// "Super+D"); empty where the lines follow a key or the desktop's settings choose it.
QString toggleShortcut(const QString& desktop, HotkeyOption option);

// Where the lines go, in a few words.
QString where(const QString& desktop);

// Where the desktop's shortcuts are changed: the way through its settings ("System Settings › Shortcuts",
// kept on one line), or "your desktop’s shortcut settings" where Quelvox does not know the way.
QString shortcutSettings(const QString& desktop);

}  // namespace KeyBindingLines
