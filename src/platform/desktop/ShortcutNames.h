#pragma once

#include <QString>

// The names of the global shortcuts a hotkey set to Custom listens for, as GlobalShortcuts stores them
// and the desktop's shortcut portal lists them. Stored settings carry these names: they never change.
namespace ShortcutNames {

// The first hotkey's custom shortcut.
inline const QString toggleMiniRecorder = QStringLiteral("toggleMiniRecorder");
// The second hotkey's.
inline const QString toggleMiniRecorder2 = QStringLiteral("toggleMiniRecorder2");

}  // namespace ShortcutNames
