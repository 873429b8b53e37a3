// Every way the history store can fail to open at start, on real store files: the user's file is never
// deleted or written over, the user is told why, and once the cause is gone the history is all there.
#include "app/QuelvoxApp.h"
#include "cleanup/WordReplacement.h"
#include "core/Transcription.h"
#include "platform/base/FreeName.h"
#include "platform/store/DataStoreOpener.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "support/FullDiskVfs.h"
#include "support/ProcessWaits.h"
#include "support/SmallTmpfs.h"
#include "support/SqliteProbe.h"
#include "support/UnreachableFolder.h"
#include "support/Watchdog.h"
#include "support/WithoutFileOverride.h"
#include "ui/main/DataStoreNotice.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

[[maybe_unused]] const bool privateMounts = SmallTmpfs::enterPrivateMountNamespace();

using Cause = DataStoreOpening::Cause;
using Mode = DataStoreOpening::Mode;

constexpr int kEntries = 202;
constexpr int kRules = 3;
// Long enough to spread the entries over many pages, as a real history is.
const QString kEntryText = QStringLiteral("dictated words that fill the history a little, ").repeated(4);

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

enum class Journal {
    folded,      // as the app leaves it when it quits
    leftBeside,  // as a run that ended without closing the store leaves it: every row still in the journal
                 // (a read-only folder or a full disk does not stop SQLite writing through a journal
                 // already there, so those faults start from a folded store)
};

// A user's store: 202 entries and 3 dictionary rules.
void seedStore(const QString& folder, Journal journal = Journal::folded) {
    QDir().mkpath(folder);
    auto store = ModelStore::open(QDir(folder).filePath(DataStoreOpener::kStoreFileName), QuelvoxApp::storeSchema());
    ASSERT_TRUE(store) << store.error().description.toStdString();
    ModelContext& context = store.value()->mainContext();
    for (int i = 0; i < kEntries; ++i) {
        context.insert(std::make_unique<Transcription>(kEntryText + QString::number(i), 2.5, std::nullopt,
                                                       TranscriptionStatus::complete));
    }
    for (int i = 0; i < kRules; ++i) {
        context.insert(std::make_unique<WordReplacement>(QStringLiteral("word%1").arg(i), QStringLiteral("Word")));
    }
    ASSERT_TRUE(context.save());
    store.value()->database().setCheckpointOnClose(journal == Journal::folded);
}

// One fault brought on a seeded store, and what takes it away again.
struct Fault {
    QString folder;
    std::function<void()> release = [] {};
    std::unique_ptr<QProcess> holder;
    std::unique_ptr<SmallTmpfs> disk;
    std::unique_ptr<FullDiskVfs> fakeDisk;
    std::unique_ptr<WithoutFileOverride> asUser;
    QString store() const { return QDir(folder).filePath(DataStoreOpener::kStoreFileName); }
};

struct FaultCase {
    const char* name;
    // Seeds `fault.folder` (or places it) and brings the fault on.
    std::function<void(Fault&, const QTemporaryDir&)> bringOn;
    Mode mode;
    Cause cause;
    // Entries the run has, copied from the file; nothing: not checked (the file may not be readable).
    std::optional<int> recovered;
    const char* told;  // what the notice says among its words
};

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

const FaultCase kCases[] = {
    {"locked by another program",
     [](Fault& fault, const QTemporaryDir& home) {
         fault.folder = home.filePath(QStringLiteral("data"));
         seedStore(fault.folder, Journal::leftBeside);
         fault.holder = std::make_unique<QProcess>();
         fault.holder->setProcessChannelMode(QProcess::MergedChannels);
         fault.holder->start(QStringLiteral("sqlite3"), {fault.store()});
         ASSERT_TRUE(fault.holder->waitForStarted());
         fault.holder->write("BEGIN EXCLUSIVE;\nSELECT 'holding' || 'the lock';\n");
         while (!fault.holder->readAll().contains("holdingthe lock")) {
             ASSERT_TRUE(fault.holder->waitForReadyRead(10000)) << "sqlite3 took no lock";
         }
         fault.release = [&fault] {
             fault.holder->closeWriteChannel();
             expectFinished(*fault.holder);
         };
     },
     Mode::inMemory, Cause::busy, kEntries, "Another program is using the history file"},
    {"held for itself by another program",
     [](Fault& fault, const QTemporaryDir& home) {
         // In exclusive locking mode SQLite keeps every other connection out, readers too.
         fault.folder = home.filePath(QStringLiteral("data"));
         seedStore(fault.folder, Journal::leftBeside);
         fault.holder = std::make_unique<QProcess>();
         fault.holder->setProcessChannelMode(QProcess::MergedChannels);
         fault.holder->start(QStringLiteral("sqlite3"), {fault.store()});
         ASSERT_TRUE(fault.holder->waitForStarted());
         fault.holder->write("PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\nSELECT 'holding' || 'the lock';\n");
         while (!fault.holder->readAll().contains("holdingthe lock")) {
             ASSERT_TRUE(fault.holder->waitForReadyRead(10000)) << "sqlite3 took no lock";
         }
         fault.release = [&fault] {
             fault.holder->closeWriteChannel();
             expectFinished(*fault.holder);
         };
     },
     Mode::inMemory, Cause::busy, kEntries, "Another program is using the history file"},
    {"read-only file",
     [](Fault& fault, const QTemporaryDir& home) {
         fault.folder = home.filePath(QStringLiteral("data"));
         seedStore(fault.folder, Journal::leftBeside);
         ASSERT_EQ(::chmod(QFile::encodeName(fault.store()).constData(), 0444), 0);
         fault.asUser = std::make_unique<WithoutFileOverride>();
         fault.release = [&fault] {
             fault.asUser.reset();
             ::chmod(QFile::encodeName(fault.store()).constData(), 0644);
         };
     },
     Mode::inMemory, Cause::readOnly, kEntries, "read-only"},
    {"read-only folder",
     [](Fault& fault, const QTemporaryDir& home) {
         fault.folder = home.filePath(QStringLiteral("data"));
         seedStore(fault.folder);
         ASSERT_EQ(::chmod(QFile::encodeName(fault.folder).constData(), 0555), 0);
         fault.asUser = std::make_unique<WithoutFileOverride>();
         fault.release = [&fault] {
             fault.asUser.reset();
             ::chmod(QFile::encodeName(fault.folder).constData(), 0755);
         };
     },
     Mode::inMemory, Cause::readOnly, kEntries, "read-only"},
    {"written by a newer version",
     [](Fault& fault, const QTemporaryDir& home) {
         fault.folder = home.filePath(QStringLiteral("data"));
         seedStore(fault.folder, Journal::leftBeside);
         SqliteProbe probe(fault.store());
         probe.keepJournalOnClose();
         ASSERT_TRUE(
             probe.execute(QStringLiteral("UPDATE Z_METADATA SET value = '2.0.0' WHERE key = 'schemaVersion'")));
     },
     Mode::inMemory, Cause::newerSchema, kEntries, "This history was written by a newer version of Quelvox."},
    {"full disk",
     [](Fault& fault, const QTemporaryDir& home) {
         // Room for a run once the filler goes: a disk below the minimum counts as full at start.
         fault.disk = std::make_unique<SmallTmpfs>(DataStoreOpener::kMinimumFreeBytes + 4 * 1024 * 1024);
         if (fault.disk->available()) {
             fault.folder = fault.disk->filePath(QStringLiteral("data"));
             seedStore(fault.folder);
             ASSERT_TRUE(fault.disk->fill());
             fault.release = [&fault] { fault.disk->unfill(); };
         } else {
             // Not allowed to mount here: SQLite's file layer plays the full disk instead.
             std::printf("No small disk to fill (%s): a full file layer stands in\n",
                         fault.disk->whyNot().toUtf8().constData());
             fault.folder = home.filePath(QStringLiteral("data"));
             seedStore(fault.folder);
             fault.fakeDisk = std::make_unique<FullDiskVfs>();
             fault.release = [&fault] { fault.fakeDisk.reset(); };
         }
     },
     Mode::inMemory, Cause::diskFull, kEntries, "The disk is full"},
    {"not a file but a pipe",
     [](Fault& fault, const QTemporaryDir& home) {
         fault.folder = home.filePath(QStringLiteral("data"));
         QDir().mkpath(fault.folder);
         ASSERT_EQ(::mkfifo(QFile::encodeName(fault.store()).constData(), 0600), 0);
     },
     Mode::inMemory, Cause::notAFile, 0, "not a history file"},
};

class DataStoreFault : public ::testing::TestWithParam<FaultCase> {};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace

TEST_P(DataStoreFault, LeavesTheFileAsItWasSaysWhyAndALaterStartHasEverything) {
    const FaultCase& c = GetParam();
    QTemporaryDir home;
    Fault fault;
    c.bringOn(fault, home);
    if (HasFatalFailure()) {
        return;
    }
    const QString store = fault.store();
    const QString journal = store + QStringLiteral("-wal");
    const bool isFile = QFileInfo(store).isFile();
    const QByteArray before = isFile ? digest(store) : QByteArray();
    // Compared by bytes: an empty journal SQLite makes where there was none holds nothing of the user's.
    const auto journalBytes = [&journal] {
        QFile file(journal);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray journalBefore = journalBytes();

    DataStoreOpener::Options options;
    options.lockWait = std::chrono::milliseconds(300);
    DataStoreOpening opening;
    {
        const Watchdog watchdog(c.name, std::chrono::seconds(30));
        opening = QuelvoxApp::openDataStore(fault.folder, options);
    }

    EXPECT_EQ(opening.mode, c.mode);
    EXPECT_EQ(opening.cause, c.cause);
    ASSERT_TRUE(opening.store);
    EXPECT_TRUE(opening.store->path().isEmpty());  // nothing of this run goes into the file
    if (c.recovered) {
        EXPECT_EQ(opening.recovered.value(QStringLiteral("Transcription")), *c.recovered);
        EXPECT_EQ(opening.store->mainContext().count<Transcription>().value(), *c.recovered);
        if (*c.recovered > 0) {
            EXPECT_EQ(opening.store->mainContext().count<WordReplacement>().value(), kRules) << "the dictionary too";
        }
    }
    const std::optional<DataStoreNotice> notice = DataStoreNotice::about(opening);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->text.contains(QLatin1String(c.told))) << notice->text.toStdString();
    EXPECT_TRUE(notice->text.contains(QLatin1String("The file has not been changed."))) << notice->text.toStdString();
    // A history on screen is not one that "could not open": the title, its toast and the text agree.
    const bool shown = opening.store->mainContext().count<Transcription>().value() > 0;
    EXPECT_EQ(notice->title.contains(QLatin1String("could not open")), !shown) << notice->title.toStdString();
    EXPECT_TRUE(notice->toastText.startsWith(notice->title)) << notice->toastText.toStdString();
    EXPECT_EQ(notice->text.contains(QLatin1String("Your history is shown")), shown) << notice->text.toStdString();
    // Quitting (or erasing all data) closes the run's store: the refused file's journal is neither folded
    // into it nor deleted. Checked before the fault goes, for the lock's holder folds it when it ends.
    opening.store->close();
    opening.store.reset();
    if (isFile) {
        EXPECT_EQ(digest(store), before);
        EXPECT_TRUE(journalBytes() == journalBefore) << "the journal changed";
    }

    fault.release();
    if (!isFile) {
        EXPECT_TRUE(QFileInfo(store).exists() && !QFileInfo(store).isFile());  // left where it was
        return;
    }

    // The cause gone, the next start opens the file as usual and finds all of it (a newer version's
    // file, by the newer version).
    ModelSchema schema = QuelvoxApp::storeSchema();
    if (c.cause == Cause::newerSchema) {
        schema = ModelSchema(QVersionNumber(2, 0, 0), schema.entities());
    }
    const DataStoreOpening later = DataStoreOpener::open(fault.folder, schema);
    ASSERT_EQ(later.mode, Mode::normal) << later.errorDescription.toStdString();
    EXPECT_EQ(later.store->mainContext().count<Transcription>().value(), kEntries);
    EXPECT_EQ(later.store->mainContext().count<WordReplacement>().value(), kRules);
}

INSTANTIATE_TEST_SUITE_P(DataStoreStartup, DataStoreFault, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& caseInfo) {
                             std::string name;
                             for (const char ch : std::string(caseInfo.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

// A damaged file moves aside whole, under a name no earlier set has, and what can be read of it comes
// back in a new store.
TEST(DataStoreStartup, ADamagedStoreIsKeptAsideAndWhatCanBeReadComesBack) {
    struct Damage {
        const char* name;
        std::function<void(const QString& store)> apply;
        bool someComeBack;
    };
    const Damage damages[] = {
        {"cut to half",
         [](const QString& store) {
             QFile file(store);
             ASSERT_TRUE(file.resize(file.size() / 2));
         },
         true},
        {"random bytes",
         [](const QString& store) {
             QByteArray noise(static_cast<qsizetype>(QFileInfo(store).size()), Qt::Uninitialized);
             QRandomGenerator generator(24);
             for (char& byte : noise) {
                 byte = static_cast<char>(generator.bounded(256));
             }
             writeBytes(store, noise);
         },
         false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("data"));
        seedStore(folder);
        const QString store = QDir(folder).filePath(DataStoreOpener::kStoreFileName);
        damage.apply(store);
        const QByteArray damaged = digest(store);
        // Its journal belongs to it: it goes with it, and the new store never meets it.
        writeBytes(store + QStringLiteral("-wal"), "the damaged store's journal");
        // A set kept aside at the same moment by an earlier start stays as it was.
        const QDateTime moment(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC);
        const QString earlier = store + QStringLiteral(".damaged-20260301T083000Z");
        writeBytes(earlier + QStringLiteral("-wal"), "an earlier set's journal");

        DataStoreOpener::Options options;
        options.now = [moment] { return moment; };
        DataStoreOpening opening = QuelvoxApp::openDataStore(folder, options);

        ASSERT_EQ(opening.mode, Mode::rebuilt);
        EXPECT_EQ(opening.cause, Cause::damaged);
        EXPECT_EQ(opening.keptAsidePath, earlier + QStringLiteral("-2"));
        EXPECT_EQ(digest(opening.keptAsidePath), damaged);
        EXPECT_FALSE(QFileInfo::exists(earlier));
        QFile keptJournal(opening.keptAsidePath + QStringLiteral("-wal"));
        ASSERT_TRUE(keptJournal.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptJournal.readAll(), QByteArray("the damaged store's journal"));
        QFile newJournal(store + QStringLiteral("-wal"));
        if (newJournal.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(newJournal.readAll().startsWith("the damaged"));
        }
        QFile earlierJournal(earlier + QStringLiteral("-wal"));
        ASSERT_TRUE(earlierJournal.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlierJournal.readAll(), QByteArray("an earlier set's journal"));

        const int back = opening.recovered.value(QStringLiteral("Transcription"));
        if (damage.someComeBack) {
            EXPECT_GT(back, 0);
            EXPECT_LT(back, kEntries);
        } else {
            EXPECT_EQ(back, 0);
        }
        EXPECT_EQ(opening.store->path(), store);
        EXPECT_EQ(opening.store->mainContext().count<Transcription>().value(), back);
        const std::optional<DataStoreNotice> notice = DataStoreNotice::about(opening);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->keptAsidePath, opening.keptAsidePath);
        EXPECT_TRUE(notice->text.contains(QFileInfo(opening.keptAsidePath).fileName())) << notice->text.toStdString();
        if (damage.someComeBack) {
            EXPECT_TRUE(notice->text.contains(QStringLiteral("the %1 entries").arg(back)))
                << notice->text.toStdString();
        }
        opening.store->close();  // the new store's own journal folds; the kept set's stays as it was
        opening.store.reset();
        keptJournal.seek(0);
        EXPECT_EQ(keptJournal.readAll(), QByteArray("the damaged store's journal"));

        // The new store is the usual one from now on, with what came back.
        const DataStoreOpening later = QuelvoxApp::openDataStore(folder);
        ASSERT_EQ(later.mode, Mode::normal);
        EXPECT_EQ(later.store->mainContext().count<Transcription>().value(), back);
        EXPECT_EQ(digest(opening.keptAsidePath), damaged);
    }
}

// A run that ended without closing the store leaves its journal beside it, and SQLite then opens the
// file even on a disk with no room left: the start checks the room itself, and a disk with less than
// a run needs is told and handled as a full one.
TEST(DataStoreStartup, ADiskWithoutRoomForARunIsTakenAsFullEvenWithItsJournalBeside) {
    SmallTmpfs disk(DataStoreOpener::kMinimumFreeBytes + 8 * 1024 * 1024);
    if (!disk.available()) {
        GTEST_SKIP() << "no small disk to fill: " << disk.whyNot().toStdString();
    }
    const QString folder = disk.filePath(QStringLiteral("data"));
    seedStore(folder, Journal::leftBeside);
    const QString store = QDir(folder).filePath(DataStoreOpener::kStoreFileName);
    ASSERT_TRUE(QFileInfo::exists(store + QStringLiteral("-wal")));
    const QByteArray before = digest(store);
    ASSERT_TRUE(disk.fill(DataStoreOpener::kMinimumFreeBytes / 2));

    DataStoreOpening opening = QuelvoxApp::openDataStore(folder);

    EXPECT_EQ(opening.mode, Mode::inMemory);
    EXPECT_EQ(opening.cause, Cause::diskFull);
    ASSERT_TRUE(opening.store);
    EXPECT_EQ(opening.store->mainContext().count<Transcription>().value(), kEntries);
    const std::optional<DataStoreNotice> notice = DataStoreNotice::about(opening);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->text.startsWith(QStringLiteral("The disk is full"))) << notice->text.toStdString();
    opening.store->close();
    opening.store.reset();
    EXPECT_EQ(digest(store), before);

    disk.unfill();
    const DataStoreOpening later = QuelvoxApp::openDataStore(folder);
    ASSERT_EQ(later.mode, Mode::normal) << later.errorDescription.toStdString();
    EXPECT_EQ(later.store->mainContext().count<Transcription>().value(), kEntries);
}

// The lock of a program that finishes within the wait is waited out; the store opens as usual.
TEST(DataStoreStartup, AShortLockIsWaitedOut) {
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("data"));
    seedStore(folder);
    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(QStringLiteral("sqlite3"), {QDir(folder).filePath(DataStoreOpener::kStoreFileName)});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'holding' || 'the lock';\n.shell sleep 1\nCOMMIT;\n");
    while (!holder.readAll().contains("holdingthe lock")) {
        ASSERT_TRUE(holder.waitForReadyRead(10000)) << "sqlite3 took no lock";
    }

    const DataStoreOpening opening = QuelvoxApp::openDataStore(folder);

    EXPECT_EQ(opening.mode, Mode::normal) << opening.errorDescription.toStdString();
    EXPECT_EQ(opening.store->mainContext().count<Transcription>().value(), kEntries);
    holder.closeWriteChannel();
    expectFinished(holder);
}

namespace {

// The files beside `path` whose names begin with its own, by suffix, with their bytes.
std::map<QString, QByteArray> setOf(const QString& path) {
    std::map<QString, QByteArray> set;
    const QFileInfo file(path);
    for (const QString& name : QDir(file.absolutePath()).entryList({file.fileName() + u'*'}, QDir::Files)) {
        QFile member(file.absoluteDir().filePath(name));
        if (member.open(QIODevice::ReadOnly)) {
            set[name.mid(file.fileName().size())] = member.readAll();
        }
    }
    return set;
}

}  // namespace

// A damaged store is kept aside as it was found, byte for byte, with the side files it had and no
// others: SQLite's attempt to open it makes a journal and its index beside a store in WAL mode, and those
// are not the user's to keep; and it rewrites the index (-shm) of a store that a run left with its
// journal, which must be kept as it was.
TEST(DataStoreStartup, AKeptAsideStoreIsTheSetAsItWasFound) {
    struct Case {
        const char* name;
        Journal journal;
        bool strangeJournalBeside;
    };
    const Case cases[] = {
        {"alone", Journal::folded, false},
        {"with a journal of its own", Journal::folded, true},
        {"with the journal and its index as a run left them", Journal::leftBeside, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("data"));
        seedStore(folder, c.journal);
        const QString store = QDir(folder).filePath(DataStoreOpener::kStoreFileName);
        {
            QFile file(store);
            ASSERT_TRUE(file.resize(file.size() / 2));
        }
        if (c.strangeJournalBeside) {
            writeBytes(store + QStringLiteral("-wal"), "the damaged store's journal");
        }
        const std::map<QString, QByteArray> before = setOf(store);
        if (c.journal == Journal::leftBeside) {
            ASSERT_EQ(before.count(QStringLiteral("-wal")), 1U);
            ASSERT_EQ(before.count(QStringLiteral("-shm")), 1U);
        }

        DataStoreOpening opening = QuelvoxApp::openDataStore(folder);
        ASSERT_EQ(opening.mode, Mode::rebuilt) << opening.errorDescription.toStdString();
        opening.store->close();
        opening.store.reset();

        const std::map<QString, QByteArray> kept = setOf(opening.keptAsidePath);
        std::vector<QString> keptNames;
        for (const auto& [suffix, bytes] : kept) {
            keptNames.push_back(suffix);
        }
        std::vector<QString> beforeNames;
        for (const auto& [suffix, bytes] : before) {
            beforeNames.push_back(suffix);
        }
        EXPECT_EQ(keptNames, beforeNames);
        for (const auto& [suffix, bytes] : before) {
            EXPECT_TRUE(kept.count(suffix) == 1 && kept.at(suffix) == bytes) << "changed: " << suffix.toStdString();
        }
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".found-*")}, QDir::AllEntries | QDir::Hidden), QStringList())
            << "the copy as found is not left behind";
    }
}

// The folder of the history cannot be looked into: the store left in it may be whole, so nothing there
// is touched; the run keeps its history in memory and says which folder refuses and why.
TEST(DataStoreStartup, AFolderThatCannotBeLookedIntoIsNamedAndLeftAsItIs) {
    for (const UnreachableFolder& fault : UnreachableFolder::all()) {
        SCOPED_TRACE(fault.name);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("data"));
        const QString store = QDir(folder).filePath(DataStoreOpener::kStoreFileName);
        QByteArray before;
        if (fault.kind == UnreachableFolder::Kind::permissionDenied) {
            seedStore(folder);
            before = digest(store);
        }
        ASSERT_TRUE(fault.makeAt(folder));
        DataStoreOpening opening;
        {
            const WithoutFileOverride asUser;
            const Watchdog watchdog(fault.name, std::chrono::seconds(30));
            opening = QuelvoxApp::openDataStore(folder);
        }
        EXPECT_EQ(opening.mode, Mode::inMemory);
        EXPECT_EQ(opening.cause, Cause::folderUnusable);
        const std::optional<DataStoreNotice> notice = DataStoreNotice::about(opening);
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->text.contains(QStringLiteral("cannot look into the folder"))) << notice->text.toStdString();
        EXPECT_TRUE(notice->text.endsWith(u'\n' + QDir::toNativeSeparators(folder))) << notice->text.toStdString();
        EXPECT_TRUE(notice->text.contains(QString::fromLocal8Bit(std::strerror(fault.error))))
            << notice->text.toStdString();
        EXPECT_TRUE(notice->offersQuit);
        opening.store->close();
        opening.store.reset();

        UnreachableFolder::undoAt(folder);
        if (fault.kind == UnreachableFolder::Kind::permissionDenied) {
            EXPECT_EQ(digest(store), before);
            const DataStoreOpening later = QuelvoxApp::openDataStore(folder);
            ASSERT_EQ(later.mode, Mode::normal) << later.errorDescription.toStdString();
            EXPECT_EQ(later.store->mainContext().count<Transcription>().value(), kEntries);
        }
    }
}

// However many earlier sets stand beside a damaged store, the search for a name to keep it under ends:
// the store stays where it is, untouched, and the run keeps its history in memory.
TEST(DataStoreStartup, ADamagedStoreWithEveryNameBesideItTakenStaysWhereItIs) {
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("data"));
    seedStore(folder);
    const QString store = QDir(folder).filePath(DataStoreOpener::kStoreFileName);
    {
        QFile file(store);
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    const QByteArray damaged = digest(store);
    const QDateTime moment(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC);
    const QString base = store + QStringLiteral(".damaged-20260301T083000Z");
    writeBytes(base, "earlier");
    for (int counter = 2; counter <= FreeName::kMostTries; ++counter) {
        writeBytes(base + u'-' + QString::number(counter) + QStringLiteral("-shm"), "earlier");
    }
    DataStoreOpener::Options options;
    options.now = [moment] { return moment; };

    DataStoreOpening opening;
    {
        const Watchdog watchdog("the damaged store's opening", std::chrono::seconds(30));
        opening = QuelvoxApp::openDataStore(folder, options);
    }

    EXPECT_EQ(opening.mode, Mode::inMemory);
    EXPECT_EQ(opening.cause, Cause::damaged);
    EXPECT_TRUE(opening.keptAsidePath.isEmpty());
    opening.store->close();
    EXPECT_EQ(digest(store), damaged);
}
