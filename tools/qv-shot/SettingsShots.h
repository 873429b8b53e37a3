#pragma once

#include "ui/settings/SettingsTab.h"

#include <QString>

class QWidget;
class ShotEnvironment;

// The settings page: a tab as a whole (the page tall enough to show every section), the search with a
// query typed, and its confirmations.
namespace SettingsShots {

QWidget* page(ShotEnvironment& env, SettingsTab tab, const QString& query = {});

// The Sound & Mic tab over microphones in memory.
enum class SoundAndMic {
    cuesOff,        // the cues switched off, three microphones, the second the desktop's default
    customizeOpen,  // the cues on with "Customize Sounds" open
    noMicrophones,  // no microphone listed
};
QWidget* soundAndMic(ShotEnvironment& env, SoundAndMic state);
QWidget* resetAppAlert(ShotEnvironment& env);
QWidget* resetStatisticsAlert(ShotEnvironment& env);

}  // namespace SettingsShots
