#include "core/TranscriptionError.h"

#include <array>

namespace {

struct ErrorTexts {
    TranscriptionError error;
    const char* id;
    const char* description;
    const char* recoverySuggestion;
};

constexpr std::array<ErrorTexts, 6> kTexts{{
    {TranscriptionError::modelLoadFailed, "modelLoadFailed", "Failed to load the transcription model.",
     "Try selecting a different model or redownloading the current model."},
    {TranscriptionError::transcriptionFailed, "transcriptionFailed", "Failed to transcribe the audio.",
     "Check the default model and try again."},
    {TranscriptionError::whisperCoreFailed, "whisperCoreFailed", "The core transcription engine failed.",
     "Try again, or restart the app."},
    {TranscriptionError::unzipFailed, "unzipFailed", "Failed to unzip the downloaded Core ML model.",
     "Try deleting the model and downloading it again."},
    {TranscriptionError::audioTooLarge, "audioTooLarge", "Recording is too long for local transcription.",
     "Try keeping recordings under 10 minutes."},
    {TranscriptionError::unknownError, "unknownError", "An unknown error occurred.", "Please restart the application."},
}};

const ErrorTexts& textsOf(TranscriptionError error) {
    for (const ErrorTexts& texts : kTexts) {
        if (texts.error == error) {
            return texts;
        }
    }
    return kTexts.back();
}

}  // namespace

QString transcriptionErrorId(TranscriptionError error) {
    return QString::fromLatin1(textsOf(error).id);
}

QString transcriptionErrorDescription(TranscriptionError error) {
    return QString::fromLatin1(textsOf(error).description);
}

QString transcriptionErrorRecoverySuggestion(TranscriptionError error) {
    return QString::fromLatin1(textsOf(error).recoverySuggestion);
}
