#pragma once

#include "ui/settings/SettingsTab.h"

#include <QString>

class QWidget;
class ShotEnvironment;

// The settings page: a tab as a whole (the page tall enough to show every section), the search with a
// query typed, and its confirmations.
namespace SettingsShots {

QWidget* page(ShotEnvironment& env, SettingsTab tab, const QString& query = {});
// The Recording tab with "Add second shortcut" pressed: the second hotkey's block and its Remove.
QWidget* secondHotkey(ShotEnvironment& env);
// The Recording tab with a custom recording key: the key picker and the shortcut recorder side by side.
QWidget* customKey(ShotEnvironment& env);

// The Sound & Mic tab over microphones in memory.
enum class SoundAndMic {
    cuesOff,        // the cues switched off, three microphones, the second the desktop's default
    customizeOpen,  // the cues on with "Customize Sounds" open
    noMicrophones,  // no microphone listed
};
QWidget* soundAndMic(ShotEnvironment& env, SoundAndMic state);

// The Permissions tab with what the desktop reports fixed.
enum class Permissions {
    allGranted,
    accessibilityMissing,  // the accessibility bus switched off
    microphoneMissing,     // no sound server
    noSoundSettings,       // a server without a microphone, and no sound settings program to open
    bothMissing,           // a server without a microphone, a Wayland session without XTEST
    typingRefused,         // the desktop's user said no to Quelvox's keys
};
QWidget* permissions(ShotEnvironment& env, Permissions state);
QWidget* resetAppAlert(ShotEnvironment& env);
QWidget* resetStatisticsAlert(ShotEnvironment& env);

}  // namespace SettingsShots
