#pragma once

#include <QString>

// Why a custom cue sound was not imported, with the status note the user sees for it.
struct SoundImportError {
    enum class Kind {
        accessFailed,  // the chosen file cannot be read
        invalidAudio,  // not an audio file, or one that does not decode
        tooLong,       // longer than a cue may be
        copyFailed,    // the custom sounds folder could not take it
    };

    Kind kind = Kind::invalidAudio;
    // The underlying error's description, shown after "Invalid audio file: " or "Import failed: ".
    QString detail;

    QString noteText() const;
    // Seconds the note stays up.
    double noteDuration() const;
};
