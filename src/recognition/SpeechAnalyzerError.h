#pragma once

#include <QString>

// Why the system speech engine produced no transcript.
struct SpeechAnalyzerError {
    enum class Kind {
        localeNotSupported,  // the engine has no model for the locale at all
        modelNotInstalled,   // the locale is supported but its model files are missing
        modelLoadFailed,     // the model files are there but the recogniser refused them
        recognitionFailed,   // the recogniser rejected the audio
        liveAudioBroken,     // a live decode's feed ended before the recording did: the file has it all
    };

    Kind kind = Kind::recognitionFailed;

    friend bool operator==(const SpeechAnalyzerError&, const SpeechAnalyzerError&) = default;

    // For logs and error texts shown to the user; it names no content.
    QString description() const;
};
