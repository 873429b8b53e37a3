#pragma once

#include "platform/store/ModelResult.h"
#include "platform/store/Predicate.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

class ModelContext;
class Transcription;

// Deletes history entries with their recordings. The entries go first, in a transaction of their own,
// so that a failed save never leaves an entry whose audio is gone; then the recordings of the deleted
// entries are removed (only regular files inside the recordings folder; anything else an entry names
// stays). A pending entry's recording is left to its dictation, which is still reading it: deleting the
// entry mid-dictation only means the dictation writes no entry back.
//
// A history kept in memory (the store file could not be used this run) deletes no recording at all:
// the file still holds those entries, and they come back with their audio at the next start that opens
// it. Whatever is really no entry's any more by then goes by the launch reset's own rules.
class HistoryDeletion {
public:
    // Ids per statement, well below SQLite's limit on bound parameters.
    static constexpr int kIdsPerStatement = 500;

    HistoryDeletion(ModelContext& context, QString recordingsDirectory);

    // The entries with these ids; ids without a stored entry are passed over. Answers how many went.
    ModelResult<qint64> deleteEntries(const QList<QUuid>& ids);
    // Every entry.
    ModelResult<qint64> deleteAll();

private:
    // Drops the chosen entries the store never took (they wait in memory for room on the disk), with their
    // recordings. Answers how many went.
    qint64 dropNeverSaved(const std::function<bool(const Transcription&)>& chosen);
    // Deletes what `predicate` matches, then the recordings the deleted entries named.
    ModelResult<qint64> deleteMatching(const Predicate& predicate);

    ModelContext& m_context;
    QString m_recordingsDirectory;
};
