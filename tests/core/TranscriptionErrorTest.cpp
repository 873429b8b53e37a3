/*
 * Holds the id, description and recovery suggestion of the listed TranscriptionError cases to
 * their exact wording, so a text changed in the functions has to be changed in this table as well.
 */
#include "core/TranscriptionError.h"

#include <gtest/gtest.h>

TEST(TranscriptionError, EveryCaseHasItsIdDescriptionAndSuggestion) {
    struct Texts {
        TranscriptionError error;
        const char* id;
        const char* description;
        const char* suggestion;
    };
    // The rows are written by hand: a new error value is not tested until it gets a row here.
    const Texts cases[] = {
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
        {TranscriptionError::unknownError, "unknownError", "An unknown error occurred.",
         "Please restart the application."},
    };
    for (const Texts& texts : cases) {
        // QLatin1String takes each byte as one character, so the table's texts should stay plain
        // ASCII; a curly quote saved as UTF-8 would become three characters and not match. The two
        // checks below add the id to their failure message to show which row failed.
        EXPECT_EQ(transcriptionErrorId(texts.error), QLatin1String(texts.id));
        EXPECT_EQ(transcriptionErrorDescription(texts.error), QLatin1String(texts.description)) << texts.id;
        EXPECT_EQ(transcriptionErrorRecoverySuggestion(texts.error), QLatin1String(texts.suggestion)) << texts.id;
    }
}
