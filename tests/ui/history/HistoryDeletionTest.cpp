#include "HistoryStoreFixture.h"
#include "controller/DictationFixture.h"
#include "core/AppNotifications.h"
#include "platform/store/DataStoreOpener.h"
#include "support/SqliteProbe.h"
#include "support/WithoutFileOverride.h"
#include "ui/history/HistoryDeletion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QVersionNumber>

#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

namespace {

QString fileUrl(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

bool touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("RIFF") == 4;
}

class HistoryDeletionTest : public HistoryStoreFixture {
protected:
    void SetUp() override {
        HistoryStoreFixture::SetUp();
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("Recordings/nested")));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("Elsewhere")));
    }
    QString recordings() const { return m_root.filePath(QStringLiteral("Recordings")); }
    QString inRoot(const QString& relative) const { return m_root.filePath(relative); }

    QTemporaryDir m_root;
};

// An entry may name any file (an imported or hand-edited store): deleting it removes only a regular
// file directly inside the recordings folder.
TEST_F(HistoryDeletionTest, RemovesOnlyRegularFilesInsideRecordings) {
    struct Case {
        const char* name;
        // Makes whatever the case needs and answers the entry's audio URL.
        std::function<std::optional<QString>()> prepare;
        const char* survivor;  // a file that must still exist afterwards, relative to the root; or null
        const char* removed;   // a file that must be gone; or null
    };
    const Case cases[] = {
        {"OwnRecording",
         [&] {
             touch(inRoot(QStringLiteral("Recordings/a.wav")));
             return fileUrl(inRoot(QStringLiteral("Recordings/a.wav")));
         },
         nullptr, "Recordings/a.wav"},
        {"ConvertedRecording",
         [&] {
             touch(inRoot(QStringLiteral("Recordings/b.m4a")));
             return fileUrl(inRoot(QStringLiteral("Recordings/b.m4a")));
         },
         nullptr, "Recordings/b.m4a"},
        {"FileElsewhere",
         [&] {
             touch(inRoot(QStringLiteral("Elsewhere/keep.wav")));
             return fileUrl(inRoot(QStringLiteral("Elsewhere/keep.wav")));
         },
         "Elsewhere/keep.wav", nullptr},
        {"DotDotOutOfTheFolder",
         [&] {
             touch(inRoot(QStringLiteral("Elsewhere/dots.wav")));
             return QStringLiteral("file://") + recordings() + QStringLiteral("/../Elsewhere/dots.wav");
         },
         "Elsewhere/dots.wav", nullptr},
        {"LinkInsideToAFileOutside",
         [&] {
             touch(inRoot(QStringLiteral("Elsewhere/target.wav")));
             QFile::link(inRoot(QStringLiteral("Elsewhere/target.wav")), inRoot(QStringLiteral("Recordings/link.wav")));
             return fileUrl(inRoot(QStringLiteral("Recordings/link.wav")));
         },
         "Elsewhere/target.wav", nullptr},
        {"NestedFolderFile",
         [&] {
             touch(inRoot(QStringLiteral("Recordings/nested/n.wav")));
             return fileUrl(inRoot(QStringLiteral("Recordings/nested/n.wav")));
         },
         "Recordings/nested/n.wav", nullptr},
        {"TheFolderItself", [&] { return fileUrl(recordings()); }, "Recordings/nested", nullptr},
        {"PlainPathNotAUrl",
         [&] {
             touch(inRoot(QStringLiteral("Recordings/plain.wav")));
             return inRoot(QStringLiteral("Recordings/plain.wav"));
         },
         "Recordings/plain.wav", nullptr},
        {"AlreadyGone", [&] { return fileUrl(inRoot(QStringLiteral("Recordings/gone.wav"))); }, nullptr, nullptr},
        {"NoAudio", [] { return std::nullopt; }, nullptr, nullptr},
        {"PendingEntrysRecording",
         [&] {
             touch(inRoot(QStringLiteral("Recordings/pending.wav")));
             return fileUrl(inRoot(QStringLiteral("Recordings/pending.wav")));
         },
         "Recordings/pending.wav", nullptr},
    };
    HistoryDeletion deletion(context(), recordings());
    for (const Case& c : cases) {
        const bool pending = QByteArray(c.name) == "PendingEntrysRecording";
        auto* entry = add(QString::fromLatin1(c.name), now(),
                          pending ? TranscriptionStatus::pending : TranscriptionStatus::complete, c.prepare());
        save();
        auto deleted = deletion.deleteEntries({entry->id()});
        ASSERT_TRUE(deleted) << c.name;
        EXPECT_EQ(deleted.value(), 1) << c.name;
        EXPECT_TRUE(entry->isDeleted()) << c.name;
        if (c.survivor != nullptr) {
            EXPECT_TRUE(QFileInfo::exists(inRoot(QString::fromLatin1(c.survivor)))) << c.name;
        }
        if (c.removed != nullptr) {
            EXPECT_FALSE(QFileInfo::exists(inRoot(QString::fromLatin1(c.removed)))) << c.name;
        }
    }
    EXPECT_TRUE(QFileInfo(inRoot(QStringLiteral("Recordings/link.wav"))).isSymLink());
    EXPECT_EQ(context().count<Transcription>().value(), 0);
}

TEST_F(HistoryDeletionTest, DeletesTheListedEntriesInBatchesAndPassesOverUnknownIds) {
    QList<QUuid> doomed;
    std::vector<Transcription*> kept;
    const int total = HistoryDeletion::kIdsPerStatement * 2 + 3;
    for (int i = 0; i < total; ++i) {
        const QString file = inRoot(QStringLiteral("Recordings/%1.wav").arg(i));
        touch(file);
        auto* entry =
            add(QStringLiteral("entry %1").arg(i), now().addSecs(-i), TranscriptionStatus::complete, fileUrl(file));
        if (i % 7 == 0) {
            kept.push_back(entry);
        } else {
            doomed.push_back(entry->id());
        }
    }
    save();
    doomed.push_back(QUuid::createUuid());

    HistoryDeletion deletion(context(), recordings());
    auto deleted = deletion.deleteEntries(doomed);
    ASSERT_TRUE(deleted) << deleted.error().description.toStdString();
    EXPECT_EQ(deleted.value(), doomed.size() - 1);
    EXPECT_EQ(context().count<Transcription>().value(), static_cast<qint64>(kept.size()));
    EXPECT_EQ(QDir(recordings()).entryList(QDir::Files).size(), static_cast<qsizetype>(kept.size()));

    auto all = deletion.deleteAll();
    ASSERT_TRUE(all);
    EXPECT_EQ(all.value(), static_cast<qint64>(kept.size()));
    EXPECT_TRUE(QDir(recordings()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(kept.front()->isDeleted());
}

// When the store refuses the deletion, the entries stay and so do their recordings.
TEST(HistoryDeletionOnDisk, AFailedDeletionKeepsEntriesAndRecordings) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Recordings")));
    const QString path = dir.filePath(QStringLiteral("default.store"));
    auto store = ModelStore::open(path, ModelSchema(QVersionNumber(1, 0, 0), {Transcription::schema()}));
    ASSERT_TRUE(store);
    ModelContext& context = store.value()->mainContext();
    const QString file = dir.filePath(QStringLiteral("Recordings/kept.wav"));
    ASSERT_TRUE(touch(file));
    auto* entry = context.insert(
        std::make_unique<Transcription>(QStringLiteral("kept"), 1.0, fileUrl(file), TranscriptionStatus::complete));
    ASSERT_TRUE(context.save());

    SqliteProbe probe(path);
    ASSERT_TRUE(probe.execute(QStringLiteral("BEGIN IMMEDIATE")));
    HistoryDeletion deletion(context, dir.filePath(QStringLiteral("Recordings")));
    auto deleted = deletion.deleteEntries({entry->id()});
    ASSERT_TRUE(probe.execute(QStringLiteral("ROLLBACK")));

    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().sqliteCode & 0xff, SQLITE_BUSY);
    EXPECT_FALSE(entry->isDeleted());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(context.count<Transcription>().value(), 1);
}

// A history kept in memory because its file could not be used as it is: deleting entries (one, then
// all) deletes no recording, since the file still names them; once the cause is gone the next start
// finds every entry with its audio.
TEST(HistoryDeletionInMemory, DeletesNoRecordingAndTheNextStartHasEveryEntryWithItsAudio) {
    struct Case {
        const char* name;
        // Brings the fault on the seeded store; what it returns takes it away again.
        std::function<std::function<void()>(const QString& store)> bringOn;
    };
    const Case cases[] = {
        {"locked by another program",
         [](const QString& store) -> std::function<void()> {
             auto holder = std::make_shared<SqliteProbe>(store);
             EXPECT_TRUE(holder->execute(QStringLiteral("BEGIN EXCLUSIVE; SELECT COUNT(*) FROM Transcription;")));
             return [holder] { holder->execute(QStringLiteral("ROLLBACK")); };
         }},
        {"read-only",
         [](const QString& store) -> std::function<void()> {
             EXPECT_EQ(::chmod(QFile::encodeName(store).constData(), 0444), 0);
             auto asUser = std::make_shared<WithoutFileOverride>();
             return [store, asUser]() mutable {
                 asUser.reset();
                 ::chmod(QFile::encodeName(store).constData(), 0644);
             };
         }},
        {"written by a newer version",
         [](const QString& store) -> std::function<void()> {
             SqliteProbe probe(store);
             EXPECT_TRUE(
                 probe.execute(QStringLiteral("UPDATE Z_METADATA SET value = '2.0.0' WHERE key = 'schemaVersion'")));
             return [store] {
                 SqliteProbe(store).execute(
                     QStringLiteral("UPDATE Z_METADATA SET value = '1.0.0' WHERE key = 'schemaVersion'"));
             };
         }},
    };
    const ModelSchema schema(QVersionNumber(1, 0, 0), {Transcription::schema(), WordReplacement::schema()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString recordings = folder.filePath(QStringLiteral("Recordings"));
        ASSERT_TRUE(QDir().mkpath(recordings));
        const QString store = folder.filePath(DataStoreOpener::kStoreFileName);
        QStringList files;
        {
            auto seeded = ModelStore::open(store, schema);
            ASSERT_TRUE(seeded);
            for (int i = 0; i < 5; ++i) {
                files << recordings + QStringLiteral("/entry-%1.wav").arg(i);
                ASSERT_TRUE(touch(files.back()));
                seeded.value()->mainContext().insert(std::make_unique<Transcription>(
                    QStringLiteral("entry %1").arg(i), 1.0, fileUrl(files.back()), TranscriptionStatus::complete));
            }
            ASSERT_TRUE(seeded.value()->mainContext().save());
        }
        const std::function<void()> release = c.bringOn(store);

        DataStoreOpener::Options options;
        options.lockWait = std::chrono::milliseconds(200);
        DataStoreOpening opening = DataStoreOpener::open(folder.path(), schema, options);
        ASSERT_EQ(opening.mode, DataStoreOpening::Mode::inMemory);
        ModelContext& context = opening.store->mainContext();
        auto entries = context.fetch<Transcription>({});
        ASSERT_TRUE(entries);
        ASSERT_EQ(entries.value().size(), 5u);

        HistoryDeletion deletion(context, recordings);
        auto one = deletion.deleteEntries({entries.value().front()->id()});
        ASSERT_TRUE(one);
        EXPECT_EQ(one.value(), 1);
        auto rest = deletion.deleteAll();
        ASSERT_TRUE(rest);
        EXPECT_EQ(rest.value(), 4);
        EXPECT_EQ(context.count<Transcription>().value(), 0);
        for (const QString& file : files) {
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        }
        opening.store->close();
        opening.store.reset();

        release();
        const DataStoreOpening later = DataStoreOpener::open(folder.path(), schema);
        ASSERT_EQ(later.mode, DataStoreOpening::Mode::normal) << later.errorDescription.toStdString();
        EXPECT_EQ(later.store->mainContext().count<Transcription>().value(), 5);
        for (const QString& file : files) {
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        }
    }
}

class PendingEntryDeletionTest : public DictationFixture {};

// The user deletes the entry of a dictation that is still being recognised: the text is still pasted,
// nothing is written back, no failure is shown, and the recording goes once the dictation is done.
TEST_F(PendingEntryDeletionTest, TheDictationStillPastesAndWritesNoEntryBack) {
    int completed = 0;
    m_center.addObserver(AppNotifications::transcriptionCompleted, nullptr,
                         [&completed](const Notification&) { ++completed; });
    engine().gate.close();
    engine().answers.push_back(TranscriptionResult(QStringLiteral("still pasted")));
    trigger();
    advance(1);
    trigger();
    ASSERT_EQ(entries().size(), 1u);
    Transcription* pending = entries()[0];
    ASSERT_EQ(pending->transcriptionStatus(), QStringLiteral("pending"));
    const QString wav = recorder().startedFiles.value(0);
    ASSERT_TRUE(QFileInfo::exists(wav));

    HistoryDeletion deletion(*m_context, state().recordingsDirectory());
    ASSERT_TRUE(deletion.deleteEntries({pending->id()}));
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(QFileInfo::exists(wav)) << "the dictation still reads its recording";
    EXPECT_TRUE(pending->isDeleted());

    engine().gate.open();
    advance(1);
    ASSERT_EQ(m_peers.pastes.size(), 1u);
    EXPECT_EQ(m_peers.pastes[0].text, QStringLiteral("still pasted"));
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(SqliteProbe(m_dir.filePath(QStringLiteral("default.store")))
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM Transcription"))
                  .toInt(),
              0);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(noteTitles().isEmpty()) << noteTitles().join(u',').toStdString();
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    EXPECT_FALSE(QFileInfo::exists(wav));
    EXPECT_TRUE(QDir(state().recordingsDirectory()).entryList(QDir::Files).isEmpty()) << "no M4A copy either";
}

}  // namespace
