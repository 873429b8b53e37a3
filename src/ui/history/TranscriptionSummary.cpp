#include "ui/history/TranscriptionSummary.h"

#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"

namespace {

std::optional<QString> optionalText(const QVariant& value) {
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<double> optionalReal(const QVariant& value) {
    return value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

}  // namespace

const QStringList& TranscriptionSummary::fields() {
    static const QStringList names{
        QStringLiteral("id"),
        QStringLiteral("text"),
        QStringLiteral("timestamp"),
        QStringLiteral("duration"),
        QStringLiteral("transcriptionModelName"),
        QStringLiteral("transcriptionDuration"),
        QStringLiteral("transcriptionStatus"),
        QStringLiteral("audioFileURL"),
    };
    return names;
}

TranscriptionSummary TranscriptionSummary::fromValues(const QVariantList& values) {
    TranscriptionSummary summary;
    if (values.size() != fields().size()) {
        return summary;
    }
    summary.id = values[0].toUuid();
    summary.text = values[1].toString();
    summary.timestamp = values[2].toDateTime();
    summary.duration = values[3].toDouble();
    summary.transcriptionModelName = optionalText(values[4]);
    summary.transcriptionDuration = optionalReal(values[5]);
    summary.transcriptionStatus = optionalText(values[6]);
    if (hasNoWords(summary.transcriptionStatus, summary.text)) {
        summary.audioFileURL = optionalText(values[7]);
    }
    return summary;
}

TranscriptionSummary TranscriptionSummary::fromRecord(const Transcription& record) {
    TranscriptionSummary summary;
    summary.id = record.id();
    summary.text = record.text();
    summary.timestamp = record.timestamp();
    summary.duration = record.duration();
    summary.transcriptionModelName = record.transcriptionModelName();
    summary.transcriptionDuration = record.transcriptionDuration();
    summary.transcriptionStatus = record.transcriptionStatus();
    summary.notSavedYet = record.isNotSavedYet();
    if (hasNoWords(summary.transcriptionStatus, summary.text)) {
        summary.audioFileURL = record.audioFileURL();
    }
    return summary;
}
