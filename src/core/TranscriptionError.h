#pragma once

#include <QString>

// Failures of recognition and model set-up, with the texts the user sees. The description is what
// an entry's failure text is built from.
enum class TranscriptionError {
    modelLoadFailed,
    transcriptionFailed,
    whisperCoreFailed,
    unzipFailed,
    audioTooLarge,
    unknownError,
};

// The case name ("audioTooLarge"), which is also the error's identity in lists.
QString transcriptionErrorId(TranscriptionError error);
QString transcriptionErrorDescription(TranscriptionError error);
QString transcriptionErrorRecoverySuggestion(TranscriptionError error);
