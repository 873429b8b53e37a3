#include "platform/store/DataStoreOpener.h"

#include "platform/base/FreeName.h"
#include "platform/base/Logging.h"
#include "platform/base/PrivateRuntimeFolder.h"
#include "platform/base/RegularFile.h"
#include "platform/store/ModelStore.h"
#include "platform/store/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

QUELVOX_LOGGING_CATEGORY(lcDataStoreOpener, "ModelStore")

namespace {

using Cause = DataStoreOpening::Cause;
using Mode = DataStoreOpening::Mode;

// The files SQLite keeps next to a database and reads with it: one set, moved and copied together.
const QStringList kSideSuffixes{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool existsAtAll(const QString& path) {
    struct stat info {};
    return ::lstat(native(path).constData(), &info) == 0;
}

// 0, or the errno of a rename that would have replaced something or failed otherwise.
int renameWithoutReplacing(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: check first, on a folder nothing else writes to at start.
    if (existsAtAll(to)) {
        return EEXIST;
    }
    return std::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

// Moves the store and its side files to `kept` as one set: the side files first, so that a new store
// at the old name can never meet a journal that belongs to the old one. Everything moved goes back
// when a step fails; the errno of that step, or 0.
int moveSetAside(const QString& path, const QString& kept) {
    QStringList moved;
    auto undo = [&] {
        for (const QString& suffix : moved) {
            (void)renameWithoutReplacing(kept + suffix, path + suffix);
        }
    };
    for (const QString& suffix : kSideSuffixes) {
        if (!existsAtAll(path + suffix)) {
            continue;
        }
        if (const int error = renameWithoutReplacing(path + suffix, kept + suffix); error != 0) {
            undo();
            return error;
        }
        moved << suffix;
    }
    if (const int error = renameWithoutReplacing(path, kept); error != 0) {
        undo();
        return error;
    }
    return 0;
}

// A copy of the store and its side files as they are found, in a private folder beside them, made
// before SQLite opens them: opening a store left with its journal rebuilds the journal's index (-shm)
// and may roll a journal back into the file, and a damaged store is kept aside as it was found. None when
// nothing stands beside the store (the file alone is left as it was) or the copy cannot be made.
std::unique_ptr<QTemporaryDir> copyAsFound(const QString& folder, const QString& path, const QStringList& sideFiles) {
    if (sideFiles.isEmpty()) {
        return nullptr;
    }
    auto found = std::make_unique<QTemporaryDir>(QDir(folder).filePath(QStringLiteral(".found-XXXXXX")));
    const QString copy = found->filePath(DataStoreOpener::kStoreFileName);
    bool copied = found->isValid() && QFile::copy(path, copy);
    for (const QString& suffix : sideFiles) {
        copied = copied && QFile::copy(path + suffix, copy + suffix);
    }
    if (!copied) {
        qCWarning(lcDataStoreOpener) << "No copy of the store as found could be made: were it damaged, it would be "
                                        "kept as SQLite leaves it";
        return nullptr;
    }
    return found;
}

// Keeps the set as found (copied into `found` before SQLite opened it) under `kept`: what SQLite left at
// `path` moves into `found` first, so that the name is free for the new store and goes with that folder.
// Everything moved goes back when a step fails; the errno of that step, or 0.
int keepFoundSet(const QString& path, const QString& kept, const QTemporaryDir& found) {
    const QString opened = found.filePath(QStringLiteral("opened.store"));
    if (const int error = moveSetAside(path, opened); error != 0) {
        return error;
    }
    if (const int error = moveSetAside(found.filePath(DataStoreOpener::kStoreFileName), kept); error != 0) {
        (void)moveSetAside(opened, path);
        return error;
    }
    return 0;
}

// A private copy of the kept set to read from: reading a damaged file may make SQLite write (its
// index, a journal's roll-back), and the kept set must stay exactly as it was found.
bool copySet(const QString& kept, const QString& copy) {
    if (!QFile::copy(kept, copy)) {
        return false;
    }
    for (const QString& suffix : kSideSuffixes) {
        if (suffix != QLatin1String("-shm") && QFileInfo::exists(kept + suffix) &&
            !QFile::copy(kept + suffix, copy + suffix)) {
            return false;
        }
    }
    return true;
}

bool isWritable(const QString& path) {
    return ::faccessat(AT_FDCWD, native(path).constData(), W_OK, AT_EACCESS) == 0;
}

struct DiskFacts {
    bool readOnlyFileSystem = false;
    qint64 freeBytes = -1;  // unknown
};

DiskFacts diskFacts(const QString& folder) {
    struct statvfs info {};
    if (::statvfs(native(folder).constData(), &info) != 0) {
        return {};
    }
    return {(info.f_flag & ST_RDONLY) != 0, static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize)};
}

const char* causeName(Cause cause) {
    switch (cause) {
    case Cause::none:
        return "none";
    case Cause::busy:
        return "locked by another program";
    case Cause::readOnly:
        return "read-only";
    case Cause::diskFull:
        return "disk full";
    case Cause::ioError:
        return "I/O error";
    case Cause::newerSchema:
        return "written by a newer version";
    case Cause::notAFile:
        return "not a file";
    case Cause::folderUnusable:
        return "folder cannot be looked into";
    case Cause::damaged:
        return "damaged";
    }
    return "unknown";
}

QDateTime utcNow(const DataStoreOpener::Options& options) {
    return options.now ? options.now().toUTC() : QDateTime::currentDateTimeUtc();
}

// The rows of the store file at `path` that this run may not write, copied into `target`: read where
// it lies when SQLite can, else from a private copy of it and its journal. SQLite cannot read a file in
// place when another program holds it locked for itself, or when it may not make the journal's index
// beside it (a read-only folder, a full disk), and the file is often whole and readable all the same.
// The copy goes to this user's runtime folder, which is in memory, not on the disk that may be full, and
// which no other user can read: the history holds dictated words.
StoreSalvage::Counts readWithoutWriting(const QString& path, ModelStore& target) {
    if (auto source = SqliteDatabase::open(path, SqliteDatabase::Access::readOnly)) {
        const StoreSalvage::Counts counts = StoreSalvage::copyRows(*source.value(), target);
        if (!counts.isEmpty()) {
            return counts;
        }
    }
    const PrivateRuntimeFolder::Location folder = PrivateRuntimeFolder::locate();
    if (!folder.isUsable()) {
        qCWarning(lcDataStoreOpener).noquote()
            << "The store could not be read, nor copied to be read:" << QString::fromStdString(folder.problem);
        return {};
    }
    QTemporaryDir scratch(QString::fromStdString(folder.path) + QStringLiteral("/store-copy-XXXXXX"));
    const QString copy = scratch.filePath(DataStoreOpener::kStoreFileName);
    if (!scratch.isValid() || !copySet(path, copy)) {
        qCWarning(lcDataStoreOpener) << "The store could not be read, nor copied to be read";
        return {};
    }
    qCInfo(lcDataStoreOpener) << "The store could not be read where it is: reading a private copy of it";
    auto source = SqliteDatabase::open(copy);
    return source ? StoreSalvage::copyRows(*source.value(), target) : StoreSalvage::Counts{};
}

// The in-memory store of this run, with what can be read of the file at `readable` (when given).
DataStoreOpening keepInMemory(DataStoreOpening opening, const ModelSchema& schema, const QString& readable,
                              const DataStoreOpener::Options& options) {
    auto memory = options.openInMemory ? options.openInMemory(schema) : ModelStore::openInMemory(schema);
    if (!memory) {
        qCCritical(lcDataStoreOpener).noquote() << "Not even a store in memory opens:" << memory.error().description;
        opening.mode = Mode::failed;
        opening.error = memory.error();
        return opening;
    }
    opening.mode = Mode::inMemory;
    opening.store = std::move(memory.value());
    if (!readable.isEmpty()) {
        opening.recovered = readWithoutWriting(readable, *opening.store);
    }
    qCWarning(lcDataStoreOpener).noquote() << "This run keeps its history in memory; the store file is left as it is";
    return opening;
}

// The side files beside `path` now.
QStringList sideFilesOf(const QString& path) {
    QStringList found;
    for (const QString& suffix : kSideSuffixes) {
        if (existsAtAll(path + suffix)) {
            found << suffix;
        }
    }
    return found;
}

// Side files SQLite made beside a damaged store while it tried to open it (a store in WAL mode gets its
// journal and its index at the first read), which were not there before: they hold nothing of the
// user's, and kept with the file they would make the kept set other than it was found.
void removeSideFilesMadeSince(const QString& path, const QStringList& before) {
    for (const QString& suffix : sideFilesOf(path)) {
        if (!before.contains(suffix) &&
            RegularFile::check(path + suffix, RegularFile::Links::refused) == RegularFile::Problem::none) {
            QFile::remove(path + suffix);
        }
    }
}

DataStoreOpening rebuild(DataStoreOpening opening, const QString& folder, const QString& path,
                         const QStringList& sideFilesBefore, const QTemporaryDir* found, const ModelSchema& schema,
                         const DataStoreOpener::Options& options) {
    removeSideFilesMadeSince(path, sideFilesBefore);
    int error = 0;
    const QString kept = DataStoreOpener::keptAsideName(path, utcNow(options), &error);
    if (!kept.isEmpty() && found != nullptr && (error = keepFoundSet(path, kept, *found)) != 0) {
        qCWarning(lcDataStoreOpener).noquote() << "The copy of the damaged store as found could not be kept:"
                                               << QString::fromLocal8Bit(std::strerror(error));
        found = nullptr;
    }
    if (kept.isEmpty() || (found == nullptr && (error = moveSetAside(path, kept)) != 0)) {
        qCWarning(lcDataStoreOpener).noquote()
            << "The damaged store could not be moved aside:" << QString::fromLocal8Bit(std::strerror(error));
        return keepInMemory(std::move(opening), schema, QString(), options);
    }
    opening.keptAsidePath = kept;
    qCWarning(lcDataStoreOpener).noquote() << "Kept the damaged store aside as" << kept;

    auto fresh = ModelStore::open(path, schema);
    if (!fresh) {
        qCWarning(lcDataStoreOpener).noquote() << "A new store cannot be made either:" << fresh.error().description;
        return keepInMemory(std::move(opening), schema, QString(), options);
    }
    opening.mode = Mode::rebuilt;
    opening.store = std::move(fresh.value());

    QTemporaryDir scratch(QDir(folder).filePath(QStringLiteral(".salvage-XXXXXX")));
    const QString copy = scratch.filePath(DataStoreOpener::kStoreFileName);
    if (!scratch.isValid() || !copySet(kept, copy)) {
        qCWarning(lcDataStoreOpener) << "No room to read the damaged store from a copy: nothing was recovered";
        return opening;
    }
    if (auto source = SqliteDatabase::open(copy)) {
        opening.recovered = StoreSalvage::copyRows(*source.value(), *opening.store);
    }
    return opening;
}

}  // namespace

DataStoreOpening DataStoreOpener::open(const QString& folder, const ModelSchema& schema, const Options& options) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(kStoreFileName);
    DataStoreOpening opening;

    // A folder that refuses the lookup (no permission, a file or a loop of links on the way) holds a store
    // that may be whole: nothing there is touched, and the user is told which folder stands in the way.
    if (const int lookup = FreeName::lookUp(path); lookup != 0 && lookup != ENOENT) {
        opening.cause = Cause::folderUnusable;
        opening.unusableFolder = QFileInfo(folder).absoluteFilePath();
        opening.folderProblem = QString::fromLocal8Bit(std::strerror(lookup));
        opening.errorDescription = QStringLiteral("%1 cannot be looked into: %2").arg(folder, opening.folderProblem);
        qCWarning(lcDataStoreOpener).noquote() << "The store cannot be used:" << opening.errorDescription;
        return keepInMemory(std::move(opening), schema, QString(), options);
    }

    // A pipe or a device would hang the reading for ever, and a folder is nobody's store: whatever it
    // is, it is left alone (a link to a store file is followed, as any program would).
    struct stat info {};
    if (::stat(native(path).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        opening.cause = Cause::notAFile;
        opening.errorDescription = QStringLiteral("%1 is not a regular file").arg(path);
        qCWarning(lcDataStoreOpener).noquote() << "The store cannot be used:" << opening.errorDescription;
        return keepInMemory(std::move(opening), schema, QString(), options);
    }

    // A writable disk without room enough is full for this run, whatever SQLite would say.
    if (const DiskFacts disk = diskFacts(folder);
        !disk.readOnlyFileSystem && disk.freeBytes >= 0 && disk.freeBytes < options.minimumFreeBytes) {
        opening.cause = Cause::diskFull;
        opening.errorDescription = QStringLiteral("%1 bytes left on the disk, less than the %2 a run needs")
                                       .arg(disk.freeBytes)
                                       .arg(options.minimumFreeBytes);
        qCWarning(lcDataStoreOpener).noquote() << "The store is not opened for writing:" << opening.errorDescription;
        return keepInMemory(std::move(opening), schema, QFileInfo::exists(path) ? path : QString(), options);
    }

    const QStringList sideFilesBefore = sideFilesOf(path);
    const std::unique_ptr<QTemporaryDir> found = copyAsFound(folder, path, sideFilesBefore);
    auto opened = ModelStore::open(path, schema, options.lockWait);
    if (opened) {
        opening.mode = Mode::normal;
        opening.store = std::move(opened.value());
        return opening;
    }
    opening.cause = causeOf(opened.error(), path);
    opening.errorDescription = opened.error().description;
    qCWarning(lcDataStoreOpener).noquote().nospace()
        << "The store cannot be used as it is (" << causeName(opening.cause) << ", SQLite code "
        << opened.error().sqliteCode << "): " << opening.errorDescription;
    if (opening.cause == Cause::damaged) {
        return rebuild(std::move(opening), folder, path, sideFilesBefore, found.get(), schema, options);
    }
    return keepInMemory(std::move(opening), schema, path, options);
}

DataStoreOpening::Cause DataStoreOpener::causeOf(const ModelError& error, const QString& path) {
    if (error.kind == ModelError::Kind::newerSchema) {
        return Cause::newerSchema;
    }
    if (error.kind == ModelError::Kind::incompatibleSchema) {
        return Cause::damaged;
    }
    switch (error.sqliteCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Cause::busy;
    case SQLITE_READONLY:
        return Cause::readOnly;
    case SQLITE_FULL:
        return Cause::diskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Cause::damaged;
    default:
        break;
    }
    // SQLite says "cannot open" or "disk I/O error" for several causes; the disk tells them apart.
    const QString folder = QFileInfo(path).absolutePath();
    const DiskFacts disk = diskFacts(folder);
    if (disk.freeBytes >= 0 && disk.freeBytes < kLowSpaceBytes) {
        return Cause::diskFull;
    }
    if (disk.readOnlyFileSystem || !isWritable(folder) || (QFileInfo::exists(path) && !isWritable(path))) {
        return Cause::readOnly;
    }
    return Cause::ioError;
}

QString DataStoreOpener::keptAsideName(const QString& path, const QDateTime& moment, int* error) {
    const QString base =
        path + QStringLiteral(".damaged-") + moment.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // A name is free only when neither it nor any of its side files stands there.
    const FreeName::Found found = FreeName::beside(base, [](const QString& candidate) {
        for (const QString& suffix : QStringList{QString()} + kSideSuffixes) {
            if (const int answer = FreeName::lookUp(candidate + suffix); answer != ENOENT) {
                return answer;
            }
        }
        return ENOENT;
    });
    if (error != nullptr) {
        *error = found.error;
    }
    return found.name;
}
