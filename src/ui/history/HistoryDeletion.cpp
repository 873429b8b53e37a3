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
    return deleted;
}

ModelResult<qint64> HistoryDeletion::deleteAll() {
    return deleteMatching(Predicate());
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
