#pragma once

#include "core/RecordingSound.h"

#include <QString>

#include <optional>

// How an entry's processing status is shown: the symbol, its colour and the detail pane's label.
// The stored text is compared exactly, as the controller writes it ("pending", "complete", "failed");
// any other text, or none, gets a plain circle in the secondary colour.
struct TranscriptionStatusStyle {
    enum class Tone { green, red, orange, secondary };

    QString symbol;
    Tone tone = Tone::secondary;
    // "Complete", "Failed", "Pending", "Nothing Heard", "No Words", "Not Saved Yet"; another text capitalised
    // word by word; "Unknown" for none.
    QString label;

    static TranscriptionStatusStyle forStatus(const std::optional<QString>& statusText);
    // As forStatus(), except that a finished dictation without words reads as what became of it, not as a
    // complete transcript of no words: "Nothing Heard" (a crossed-out microphone) when its recording was
    // silent, otherwise "No Words" (a waveform: there was sound), both in orange; and that an entry the store
    // has not taken yet (`notSavedYet`: a full disk) reads "Not Saved Yet", whatever its status, until it is
    // stored: the pane or row around it tells how its transcription went.
    static TranscriptionStatusStyle forEntry(const std::optional<QString>& statusText, const QString& text,
                                             RecordingSound sound, bool notSavedYet = false);
    // Each word (a run between spaces, tabs or line breaks) with its first letter in upper case and
    // the rest in lower case.
    static QString capitalized(const QString& text);
};
