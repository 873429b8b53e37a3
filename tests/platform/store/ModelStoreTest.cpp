#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "platform/store/NoteRecord.h"
#include "support/SqliteProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

ModelSchema noteSchema(QVersionNumber version = QVersionNumber(1, 0, 0)) {
    return ModelSchema(std::move(version), {NoteRecord::schema()});
}

// The Note table as this version writes it, minus what a case leaves out or changes.
const char* const kNoteColumns =
    "\"Z_PK\" INTEGER PRIMARY KEY AUTOINCREMENT, \"id\" TEXT NOT NULL, \"title\" TEXT NOT NULL, "
    "\"created\" REAL NOT NULL, \"score\" REAL NOT NULL, \"rank\" INTEGER NOT NULL DEFAULT 0, "
    "\"pinned\" INTEGER NOT NULL, \"comment\" TEXT";

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(ModelStore, FileStoreRunsInWalModeAndRecordsItsLayout) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    {
        auto opened = ModelStore::open(path, noteSchema());
        ASSERT_TRUE(opened) << opened.error().description.toStdString();

        EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_TRUE(QFile::exists(path + QStringLiteral("-shm")));

        SqliteProbe probe(path);
        EXPECT_EQ(probe.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        EXPECT_EQ(probe.scalar(QStringLiteral("SELECT value FROM Z_METADATA WHERE key = 'schemaVersion'")).toString(),
                  QStringLiteral("1.0.0"));
        EXPECT_EQ(probe.columnNames(QStringLiteral("Note")),
                  (QStringList{QStringLiteral("Z_PK"), QStringLiteral("id"), QStringLiteral("title"),
                               QStringLiteral("created"), QStringLiteral("score"), QStringLiteral("rank"),
                               QStringLiteral("pinned"), QStringLiteral("comment"), QStringLiteral("weight")}));
        // Only the declared default reaches the table, and nothing is indexed or unique.
        const auto info = probe.rows(QStringLiteral("PRAGMA table_info(\"Note\")"));
        for (const QVariantList& column : info) {
            const QVariant expected =
                column.at(1) == QStringLiteral("rank") ? QVariant(QStringLiteral("0")) : QVariant();
            EXPECT_EQ(column.at(4), expected) << column.at(1).toString().toStdString();
        }
        EXPECT_TRUE(probe.rows(QStringLiteral("PRAGMA index_list(\"Note\")")).empty());
    }
    // Reopening an existing store of the same version is an ordinary open.
    auto reopened = ModelStore::open(path, noteSchema());
    ASSERT_TRUE(reopened) << reopened.error().description.toStdString();
}

struct RefusedStoreCase {
    const char* name;
    std::function<void(const QString& path)> prepare;
    ModelError::Kind kind;
    const char* descriptionContains;
};

void PrintTo(const RefusedStoreCase& refusedCase, std::ostream* out) {
    *out << refusedCase.name;
}

class RefusedStore : public ::testing::TestWithParam<RefusedStoreCase> {};

TEST_P(RefusedStore, FailsWithAReadableErrorAndLeavesTheFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    GetParam().prepare(path);
    const QByteArray before = readAll(path);
    const QByteArray journalBefore = readAll(path + QStringLiteral("-wal"));

    auto opened = ModelStore::open(path, noteSchema());

    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, GetParam().kind);
    EXPECT_TRUE(opened.error().description.contains(QLatin1String(GetParam().descriptionContains)))
        << opened.error().description.toStdString();
    // Left as found, journal and all, so whoever decides to repair or replace it sees the original.
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(readAll(path + QStringLiteral("-wal")), journalBefore);
}

INSTANTIATE_TEST_SUITE_P(
    ModelStore, RefusedStore,
    ::testing::Values(
        RefusedStoreCase{"GarbageBytes",
                         [](const QString& path) {
                             QFile file(path);
                             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                             QByteArray garbage;
                             for (int i = 0; i < 4096; ++i) {
                                 garbage.append(static_cast<char>((i * 7919) % 251));
                             }
                             file.write(garbage);
                         },
                         ModelError::Kind::openFailed, "file is not a database"},
        RefusedStoreCase{"TableLacksAColumn",
                         [](const QString& path) {
                             SqliteProbe probe(path);
                             ASSERT_TRUE(probe.execute(QStringLiteral("PRAGMA journal_mode = WAL")));
                             probe.keepJournalOnClose();
                             // Everything but "weight".
                             ASSERT_TRUE(probe.execute(QStringLiteral("CREATE TABLE Note (%1); INSERT INTO Note "
                                                                      "VALUES (NULL, 'a', 'kept', 0, 0, 0, 0, NULL)")
                                                           .arg(QLatin1String(kNoteColumns))))
                                 << probe.error().toStdString();
                         },
                         ModelError::Kind::incompatibleSchema, "weight"},
        RefusedStoreCase{"ColumnOfAnotherType",
                         [](const QString& path) {
                             SqliteProbe probe(path);
                             ASSERT_TRUE(probe.execute(QStringLiteral("CREATE TABLE Note (%1, \"weight\" BLOB); "
                                                                      "INSERT INTO Note VALUES (NULL, 'a', 'kept', 0, "
                                                                      "0, 0, 0, NULL, NULL)")
                                                           .arg(QLatin1String(kNoteColumns))))
                                 << probe.error().toStdString();
                         },
                         ModelError::Kind::incompatibleSchema, "weight"},
        RefusedStoreCase{"ANewerMajorVersion",
                         [](const QString& path) {
                             {
                                 auto store = ModelStore::open(path, noteSchema(QVersionNumber(2, 1, 0)));
                                 ASSERT_TRUE(store);
                                 store.value()->mainContext().insert(
                                     std::make_unique<NoteRecord>(QStringLiteral("kept")));
                                 ASSERT_TRUE(store.value()->mainContext().save());
                                 // Its last rows only in the journal, as a newer version that crashed left it.
                                 store.value()->database().setCheckpointOnClose(false);
                                 store.value()->close();
                             }
                             ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
                         },
                         ModelError::Kind::newerSchema, "2.1.0"},
        RefusedStoreCase{"AnOlderMajorVersion",
                         [](const QString& path) {
                             auto store = ModelStore::open(path, noteSchema(QVersionNumber(0, 9, 0)));
                             ASSERT_TRUE(store);
                         },
                         ModelError::Kind::incompatibleSchema, "0.9.0"}),
    [](const ::testing::TestParamInfo<RefusedStoreCase>& caseInfo) { return caseInfo.param.name; });

TEST(ModelStore, AcceptsANewerMinorVersionAndAddsMissingTables) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    {
        SqliteProbe probe(path);
        ASSERT_TRUE(
            probe.execute(QStringLiteral("CREATE TABLE Z_METADATA (key TEXT PRIMARY KEY NOT NULL, value TEXT "
                                         "NOT NULL); INSERT INTO Z_METADATA VALUES ('schemaVersion', '1.4.2')")));
    }
    auto opened = ModelStore::open(path, noteSchema());
    ASSERT_TRUE(opened) << opened.error().description.toStdString();
    SqliteProbe probe(path);
    EXPECT_EQ(probe.columnNames(QStringLiteral("Note")).size(), 9);
    EXPECT_EQ(probe.scalar(QStringLiteral("SELECT value FROM Z_METADATA")).toString(), QStringLiteral("1.4.2"));
}

TEST(ModelStore, InMemoryStoreKeepsRecords) {
    auto opened = ModelStore::openInMemory(noteSchema());
    ASSERT_TRUE(opened) << opened.error().description.toStdString();
    ModelContext& context = opened.value()->mainContext();
    context.insert(std::make_unique<NoteRecord>(QStringLiteral("remembered")));
    ASSERT_TRUE(context.save());

    auto fetched = context.fetch<NoteRecord>();
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched.value().size(), 1u);
    EXPECT_EQ(fetched.value().front()->title(), QStringLiteral("remembered"));
    EXPECT_TRUE(opened.value()->path().isEmpty());
}

TEST(ModelStore, AClosedStoreKeepsItsSavedRecordsAndTakesNoMoreWrites) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    auto opened = ModelStore::open(path, noteSchema());
    ASSERT_TRUE(opened) << opened.error().description.toStdString();
    ModelContext& context = opened.value()->mainContext();
    context.insert(std::make_unique<NoteRecord>(QStringLiteral("saved before")));
    ASSERT_TRUE(context.save());

    opened.value()->close();
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << "the log is folded into the file and let go";
    context.insert(std::make_unique<NoteRecord>(QStringLiteral("after the close")));
    const auto saved = context.save();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().description, QStringLiteral("The store is closed."));
    EXPECT_FALSE(context.fetch<NoteRecord>());
    EXPECT_EQ(SqliteProbe(path).scalar(QStringLiteral("SELECT count(*) FROM Note")).toInt(), 1);

    // Removed (the erase of all data), the file is not made again by anything the closed store is asked.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(context.save());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ModelStore, RefusesSchemasWhoseNamesAreNotPlainIdentifiers) {
    const auto blank = [] { return std::unique_ptr<PersistentModel>(); };
    const EntitySchema badField(QStringLiteral("Note"), {{QStringLiteral("title\" TEXT); DROP TABLE x; --")}}, blank);
    const EntitySchema reservedField(QStringLiteral("Note"), {{QStringLiteral("Z_PK"), FieldType::integer}}, blank);
    const EntitySchema badEntity(QStringLiteral("sqlite_master"), {{QStringLiteral("a")}}, blank);
    for (const EntitySchema& entity : {badField, reservedField, badEntity}) {
        auto opened = ModelStore::openInMemory(ModelSchema(QVersionNumber(1, 0, 0), {entity}));
        ASSERT_FALSE(opened) << entity.name().toStdString();
        EXPECT_EQ(opened.error().kind, ModelError::Kind::invalidRequest);
    }
}
