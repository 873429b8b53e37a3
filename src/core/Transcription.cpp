#include "core/Transcription.h"

#include "platform/store/ModelContext.h"

namespace {

// Positions in the schema's field list.
enum Field : int {
    kId,
    kText,
    kTimestamp,
    kDuration,
    kAudioFileURL,
    kTranscriptionModelName,
    kTranscriptionDuration,
    kTranscriptionStatus,
    kQualityRating,
};

QVariant optionalText(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

}  // namespace

const EntitySchema& Transcription::schema() {
    // Existing stores are read by these names and types: neither may ever change.
    static const EntitySchema entity(
        QStringLiteral("Transcription"),
        {
            // Entries are found by id, searched by text and listed by time; the indexes are additions that
            // older builds read and write past.
            {QStringLiteral("id"), FieldType::uuid, false, {}, FieldIndex::sorted},
            {QStringLiteral("text"), FieldType::text, false, {}, FieldIndex::substring},
            {QStringLiteral("timestamp"), FieldType::date, false, {}, FieldIndex::sorted},
            {QStringLiteral("duration"), FieldType::real},
            {QStringLiteral("audioFileURL"), FieldType::text, true},
            {QStringLiteral("transcriptionModelName"), FieldType::text, true},
            {QStringLiteral("transcriptionDuration"), FieldType::real, true},
            {QStringLiteral("transcriptionStatus"), FieldType::text, true},
            {QStringLiteral("qualityRating"), FieldType::integer, false, QVariant(qint64{0})},
        },
        [] { return std::unique_ptr<PersistentModel>(new Transcription()); });
    return entity;
}

ModelResult<Transcription*> Transcription::newest(ModelContext& context) {
    auto fetched = context.fetch<Transcription>(
        {.sortBy = {{QStringLiteral("timestamp"), SortDescriptor::Order::descending}}, .limit = 1});
    if (!fetched) {
        return fetched.error();
    }
    Transcription* newest = fetched.value().empty() ? nullptr : fetched.value().front();
    // A dictation whose first save found the disk full is in no row yet, yet it is the latest one.
    for (Transcription* waiting : neverSaved(context)) {
        if (newest == nullptr || waiting->timestamp() >= newest->timestamp()) {
            newest = waiting;
        }
    }
    return newest;
}

std::vector<Transcription*> Transcription::neverSaved(const ModelContext& context) {
    std::vector<Transcription*> entries;
    for (PersistentModel* record : context.unsavedRecords(schema())) {
        if (!record->persistentId()) {
            entries.push_back(static_cast<Transcription*>(record));
        }
    }
    return entries;
}

Transcription::Transcription() : PersistentModel(schema()) {}

Transcription::Transcription(const QString& text, double duration, const std::optional<QString>& audioFileURL,
                             TranscriptionStatus status, Clock& clock)
    : PersistentModel(schema()) {
    setId(QUuid::createUuid());
    setText(text);
    setTimestamp(clock.wallNow());
    setDuration(duration);
    setAudioFileURL(audioFileURL);
    setTranscriptionStatus(status);
}

QUuid Transcription::id() const {
    return uuidField(kId);
}

void Transcription::setId(const QUuid& id) {
    setFieldValue(kId, QVariant::fromValue(id));
}

QString Transcription::text() const {
    return textField(kText);
}

void Transcription::setText(const QString& text) {
    setFieldValue(kText, text);
}

QDateTime Transcription::timestamp() const {
    return dateField(kTimestamp);
}

void Transcription::setTimestamp(const QDateTime& timestamp) {
    setFieldValue(kTimestamp, timestamp);
}

double Transcription::duration() const {
    return realField(kDuration);
}

void Transcription::setDuration(double duration) {
    setFieldValue(kDuration, duration);
}

std::optional<QString> Transcription::audioFileURL() const {
    return optionalTextField(kAudioFileURL);
}

void Transcription::setAudioFileURL(const std::optional<QString>& url) {
    setFieldValue(kAudioFileURL, optionalText(url));
}

std::optional<QString> Transcription::transcriptionModelName() const {
    return optionalTextField(kTranscriptionModelName);
}

void Transcription::setTranscriptionModelName(const std::optional<QString>& name) {
    setFieldValue(kTranscriptionModelName, optionalText(name));
}

std::optional<double> Transcription::transcriptionDuration() const {
    return optionalRealField(kTranscriptionDuration);
}

void Transcription::setTranscriptionDuration(std::optional<double> seconds) {
    setFieldValue(kTranscriptionDuration, seconds ? QVariant(*seconds) : QVariant());
}

std::optional<QString> Transcription::transcriptionStatus() const {
    return optionalTextField(kTranscriptionStatus);
}

void Transcription::setTranscriptionStatus(const std::optional<QString>& statusText) {
    setFieldValue(kTranscriptionStatus, optionalText(statusText));
}

void Transcription::setTranscriptionStatus(TranscriptionStatus status) {
    setTranscriptionStatus(std::optional<QString>(transcriptionStatusText(status)));
}

qint64 Transcription::qualityRating() const {
    return integerField(kQualityRating);
}

void Transcription::setQualityRating(qint64 rating) {
    setFieldValue(kQualityRating, QVariant(rating));
}
