/*
 * Maps each microphone mode to its stored text and back, the reverse by searching the forward
 * switch, so both directions agree.
 */
#include "audio/AudioInputMode.h"

QString audioInputModeRawValue(AudioInputMode mode) {
    switch (mode) {
    case AudioInputMode::systemDefault:
        return QStringLiteral("System Default");
    case AudioInputMode::custom:
        return QStringLiteral("Custom Device");
    case AudioInputMode::prioritized:
        return QStringLiteral("Prioritized");
    }
    // Reached only when a cast produced a value outside the enumerators.
    return QStringLiteral("System Default");
}

std::optional<AudioInputMode> audioInputModeFromRawValue(const QString& rawValue) {
    for (const AudioInputMode mode : kAllAudioInputModes) {
        if (audioInputModeRawValue(mode) == rawValue) {
            return mode;
        }
    }
    return std::nullopt;
}
