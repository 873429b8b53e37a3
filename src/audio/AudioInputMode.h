#pragma once

#include <QString>

#include <array>
#include <optional>

// How the microphone is chosen. The stored form is the raw text, kept under "audioInputMode".
enum class AudioInputMode { systemDefault, custom, prioritized };

inline constexpr const char* kAudioInputModeDefaultsKey = "audioInputMode";

// Every case, in the order the settings list them.
inline constexpr std::array<AudioInputMode, 3> kAllAudioInputModes = {
    AudioInputMode::systemDefault, AudioInputMode::custom, AudioInputMode::prioritized};

// "System Default", "Custom Device", "Prioritized".
QString audioInputModeRawValue(AudioInputMode mode);
// The case whose raw text matches exactly (letter case included); nothing for any other text.
std::optional<AudioInputMode> audioInputModeFromRawValue(const QString& rawValue);
