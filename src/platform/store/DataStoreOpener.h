#pragma once

#include "platform/store/DataStoreOpening.h"
#include "platform/store/ModelResult.h"
#include "platform/store/ModelSchema.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class ModelStore;

// Opens the app's store file, "default.store" in its folder, and never deletes it. When the file cannot
// be used as it is, what happens follows from why (DataStoreOpening::Cause):
// - damaged: the file and its side files are kept aside together under keptAsideName() as they were
//   found, byte for byte (when side files stand beside the file, a copy of the set is made before SQLite
//   opens it, which rewrites them), a new store takes the name, and every row that can still be read of
//   the kept copy is copied into it;
// - anything else (locked, read-only, full disk, an I/O error, a newer layout, not a file at all): the
//   file stays exactly as it is, this run keeps its history in a store in memory, and the rows that
//   can be read of the file are copied there so the user still has them for the run;
// - when not even a store in memory opens, the opening has failed.
// A disk with less than kMinimumFreeBytes left counts as full before SQLite is asked: with its journal
// left beside the file SQLite opens even a disk with no room at all, and the first dictation's save
// would be the first to find out.
// Main thread, before anything else uses the store.
class DataStoreOpener {
public:
    // Long enough to wait out a backup or a copy that holds the file for a moment; opening happens once,
    // before any window shows.
    static constexpr std::chrono::milliseconds kLockWait{5000};
    // With less room than this left, a write error at opening is the full disk's.
    static constexpr qint64 kLowSpaceBytes = 1024 * 1024;
    // Room for a few minutes of recording (about 2 MB a minute) and the history's growth; with less the
    // disk is taken as full at start.
    static constexpr qint64 kMinimumFreeBytes = 16 * 1024 * 1024;
    static inline const QString kStoreFileName = QStringLiteral("default.store");

    struct Options {
        std::chrono::milliseconds lockWait = kLockWait;
        // The store in memory; tests replace it to see what happens when even that fails.
        std::function<ModelResult<std::unique_ptr<ModelStore>>(const ModelSchema&)> openInMemory;
        // The moment a kept-aside file is named after; the clock's UTC now when empty.
        std::function<QDateTime()> now;
        qint64 minimumFreeBytes = kMinimumFreeBytes;
    };

    static DataStoreOpening open(const QString& folder, const ModelSchema& schema, const Options& options);
    static DataStoreOpening open(const QString& folder, const ModelSchema& schema) {
        return open(folder, schema, Options());
    }

    // Why the store at `path` failed to open with `error`, from SQLite's code and from what the file,
    // its folder and the disk are.
    static DataStoreOpening::Cause causeOf(const ModelError& error, const QString& path);

    // "<path>.damaged-<yyyyMMddTHHmmssZ>", with "-2", "-3"… added while that name or one of its side
    // files ("-wal", "-shm") exists already: a set kept earlier is never written over. Empty, with the
    // error in `error`, when no free name is found within a bounded search or the folder cannot be looked
    // into.
    static QString keptAsideName(const QString& path, const QDateTime& moment, int* error = nullptr);
};
