#include "ui/history/HistoryDeletion.h"

#include "core/RecordingFiles.h"
#include "core/Transcription.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"

QUELVOX_LOGGING_CATEGORY(lcHistoryDeletion, "HistoryDeletion")

HistoryDeletion::HistoryDeletion(ModelContext& context, QString recordingsDirectory)
    : m_context(context), m_recordingsDirectory(std::move(recordingsDirectory)) {}

ModelResult<qint64> HistoryDeletion::deleteEntries(const QList<QUuid>& ids) {
    qint64 deleted = 0;
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerStatement) {
        QVariantList chunk;
        for (const QUuid& id : ids.mid(start, kIdsPerStatement)) {
            chunk.push_back(QVariant::fromValue(id));
        }
        auto result = deleteMatching(Predicate::isIn(QStringLiteral("id"), chunk));
        if (!result) {
            return result.error();
        }
        deleted += result.value();
    }
    // Only once the stored ones are gone: a deletion that fails part-way leaves the unsaved ones and their
    // recordings as they were.
    return deleted + dropNeverSaved([&ids](const Transcription& entry) { return ids.contains(entry.id()); });
}

ModelResult<qint64> HistoryDeletion::deleteAll() {
    auto deleted = deleteMatching(Predicate());
    if (!deleted) {
        return deleted.error();  // the unsaved entries and their recordings stay, as the stored ones do
    }
    return deleted.value() + dropNeverSaved([](const Transcription&) { return true; });
}

qint64 HistoryDeletion::dropNeverSaved(const std::function<bool(const Transcription&)>& chosen) {
    // Only in memory: dropping it is all its deletion takes, and its recording goes as a stored entry's would.
    qint64 dropped = 0;
    for (Transcription* entry : Transcription::neverSaved(m_context)) {
        if (!chosen(*entry)) {
            continue;
        }
        const std::optional<QString> url = entry->audioFileURL();
        const bool pending = entry->transcriptionStatus() == transcriptionStatusText(TranscriptionStatus::pending);
        m_context.remove(entry);
        ++dropped;
        if (!pending && !m_context.store().path().isEmpty()) {
            RecordingFiles::removeRecording(m_recordingsDirectory, url);
        }
    }
    if (dropped > 0) {
        qCInfo(lcHistoryDeletion) << "Dropped" << dropped << "history entries the store had not taken yet";
    }
    return dropped;
}

ModelResult<qint64> HistoryDeletion::deleteMatching(const Predicate& predicate) {
    auto files = m_context.fetchValues<Transcription>(
        {.predicate = predicate}, {QStringLiteral("audioFileURL"), QStringLiteral("transcriptionStatus")});
    if (!files) {
        return files.error();
    }
    auto deleted = m_context.deleteMatching<Transcription>(predicate);
    if (!deleted) {
        qCWarning(lcHistoryDeletion) << "Deleting history entries failed:" << deleted.error().description;
        return deleted.error();
    }
    if (m_context.store().path().isEmpty()) {
        qCInfo(lcHistoryDeletion) << "Deleted" << deleted.value()
                                  << "history entries of a history kept in memory; their recordings stay";
        return deleted;
    }
    const QString pending = transcriptionStatusText(TranscriptionStatus::pending);
    qint64 removedFiles = 0;
    for (const QVariantList& values : files.value()) {
        if (values[1].isValid() && values[1].toString() == pending) {
            continue;
        }
        const std::optional<QString> url =
            values[0].isValid() ? std::optional<QString>(values[0].toString()) : std::nullopt;
        if (RecordingFiles::removeRecording(m_recordingsDirectory, url)) {
            ++removedFiles;
        }
    }
    qCInfo(lcHistoryDeletion) << "Deleted" << deleted.value() << "history entries and" << removedFiles << "recordings";
    return deleted;
}
