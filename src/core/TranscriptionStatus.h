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
