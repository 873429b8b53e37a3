#pragma once

#include "hotkeys/HotkeyOption.h"
#include "platform/desktop/GlobalShortcuts.h"

#include <QString>

namespace CustomShortcut {

// A hotkey set to Custom with no shortcut recorded under `name` starts nothing until one is recorded.
inline bool isUnrecorded(HotkeyOption option, const GlobalShortcuts& shortcuts, const QString& name) {
    return option == HotkeyOption::custom && !shortcuts.shortcut(name).has_value();
}

}  // namespace CustomShortcut
