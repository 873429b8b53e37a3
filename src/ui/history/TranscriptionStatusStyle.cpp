#include "ui/history/TranscriptionStatusStyle.h"

#include "core/NoWordsStory.h"
#include "core/TranscriptionStatus.h"

TranscriptionStatusStyle TranscriptionStatusStyle::forStatus(const std::optional<QString>& statusText) {
    if (!statusText) {
        return {QStringLiteral("circle"), Tone::secondary, QStringLiteral("Unknown")};
    }
    const std::optional<TranscriptionStatus> status = transcriptionStatusFromText(*statusText);
    if (!status) {
        return {QStringLiteral("circle"), Tone::secondary, capitalized(*statusText)};
    }
    switch (*status) {
    case TranscriptionStatus::complete:
        return {QStringLiteral("checkmark.circle.fill"), Tone::green, QStringLiteral("Complete")};
    case TranscriptionStatus::failed:
        return {QStringLiteral("exclamationmark.circle.fill"), Tone::red, QStringLiteral("Failed")};
    case TranscriptionStatus::pending:
        return {QStringLiteral("clock.fill"), Tone::orange, QStringLiteral("Pending")};
    }
    return {QStringLiteral("circle"), Tone::secondary, capitalized(*statusText)};
}

TranscriptionStatusStyle TranscriptionStatusStyle::forEntry(const std::optional<QString>& statusText,
                                                            const QString& text, RecordingSound sound,
                                                            bool notSavedYet) {
    if (notSavedYet) {
        return {QStringLiteral("exclamationmark.triangle.fill"), Tone::orange, kNotSavedYetWords};
    }
    if (hasNoWords(statusText, text)) {
        return NoWordsStory::of(sound).nothingHeard
                   ? TranscriptionStatusStyle{QStringLiteral("mic.slash"), Tone::orange,
                                              QStringLiteral("Nothing Heard")}
                   : TranscriptionStatusStyle{QStringLiteral("waveform"), Tone::orange, QStringLiteral("No Words")};
    }
    return forStatus(statusText);
}

QString TranscriptionStatusStyle::capitalized(const QString& text) {
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (const QChar character : text) {
        if (character.isSpace()) {
            result += character;
            wordStart = true;
            continue;
        }
        result += wordStart ? character.toUpper() : character.toLower();
        wordStart = false;
    }
    return result;
}
