#include "core/TranscriptionStatus.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<TranscriptionStatus, const char*>, 3> kStoredTexts{{
    {TranscriptionStatus::pending, "pending"},
    {TranscriptionStatus::complete, "complete"},
    {TranscriptionStatus::failed, "failed"},
}};

const QString kFailedPrefix = QStringLiteral("Transcription Failed: ");

}  // namespace

QString transcriptionStatusText(TranscriptionStatus status) {
    for (const auto& [candidate, text] : kStoredTexts) {
        if (candidate == status) {
            return QString::fromLatin1(text);
        }
    }
    return QStringLiteral("pending");
}

bool isBeingTranscribed(const std::optional<QString>& status, const QString& text) {
    return text.isEmpty() && transcriptionStatusFromText(status.value_or(QString())) == TranscriptionStatus::pending;
}

bool isBeingTranscribedAgain(const std::optional<QString>& status, const QString& text) {
    return !text.isEmpty() && transcriptionStatusFromText(status.value_or(QString())) == TranscriptionStatus::pending;
}

bool textIsTranscript(const std::optional<QString>& status) {
    const std::optional<TranscriptionStatus> known = transcriptionStatusFromText(status.value_or(QString()));
    return known != TranscriptionStatus::failed && known != TranscriptionStatus::pending;
}

bool hasNoWords(const std::optional<QString>& status, const QString& text) {
    // Blanks alone are no words either.
    return text.trimmed().isEmpty() &&
           transcriptionStatusFromText(status.value_or(QString())) == TranscriptionStatus::complete;
}

std::optional<TranscriptionStatus> transcriptionStatusFromText(const QString& text) {
    for (const auto& [status, stored] : kStoredTexts) {
        if (text == QLatin1String(stored)) {
            return status;
        }
    }
    return std::nullopt;
}

QString failedEntryText(const QString& reason) {
    return kFailedPrefix + reason;
}

QString failureReasonOf(const QString& text) {
    return text.startsWith(kFailedPrefix) ? text.mid(kFailedPrefix.size()) : text;
}
