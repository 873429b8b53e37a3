#pragma once

#include <QString>

#include <optional>

// Where an entry's processing stands. Stored in the entry as its text, and readers compare the
// stored text, so the texts never change.
enum class TranscriptionStatus { pending, complete, failed };

// "pending", "complete", "failed".
QString transcriptionStatusText(TranscriptionStatus status);
// The status whose stored text is exactly `text` (case-sensitive), or nothing.
std::optional<TranscriptionStatus> transcriptionStatusFromText(const QString& text);

// The word an entry shows in place of its text while it is still being transcribed.
inline const QString kTranscribingWord = QStringLiteral("Transcribing…");
// The mark of an entry the store has not taken yet (the disk is full): in the words the quit sheet uses
// for such a dictation.
inline const QString kNotSavedYetWords = QStringLiteral("Not Saved Yet");
// Whether an entry with this stored status and text is the dictation still being transcribed.
bool isBeingTranscribed(const std::optional<QString>& status, const QString& text);
// What an entry shows in place of its text while a retry transcribes its recording again: the text it holds
// meanwhile (why it failed, or the transcript before) is what the retry is about to replace.
inline const QString kTranscribingAgainWords = QStringLiteral("Transcribing again…");
// Whether an entry with this stored status and text is a stored dictation whose recording is being
// transcribed again.
bool isBeingTranscribedAgain(const std::optional<QString>& status, const QString& text);
// Whether an entry's text, under this stored status, is the words of its dictation (none, perhaps): not
// the reason it failed, nor the text a retry under way is about to replace. Only such a text is counted,
// copied, shared or edited as what the user said.
bool textIsTranscript(const std::optional<QString>& status);

// A dictation that came to no words (the recogniser found none, or the cleanup removed what it found) is
// stored complete with an empty text; NoWordsStory says what it is told as. Whether an entry with this stored
// status and text is such a dictation.
bool hasNoWords(const std::optional<QString>& status, const QString& text);

// A failed entry keeps, as its text, "Transcription Failed: " and the reason. The history shows that
// reason as the failure it is, not as a transcript.
QString failedEntryText(const QString& reason);
// The reason in a failed entry's text: without the leading "Transcription Failed: " where it has it.
QString failureReasonOf(const QString& text);
