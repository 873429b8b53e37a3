#include "core/Transcription.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "support/FakeClock.h"
#include "support/SqliteProbe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

std::unique_ptr<ModelStore> openStore(const QString& path) {
    auto opened = ModelStore::open(path, ModelSchema(QVersionNumber(1, 0, 0), {Transcription::schema()}));
    EXPECT_TRUE(opened) << opened.error().description.toStdString();
    return opened ? std::move(opened.value()) : nullptr;
}

}  // namespace

TEST(Transcription, NewEntryStartsWithTheRecordDefaults) {
    FakeClock clock;
    clock.advance(1250ms);  // a creation time with milliseconds

    const Transcription entry(QString(), 4.5, QStringLiteral("file:///tmp/r.wav"), TranscriptionStatus::pending, clock);

    EXPECT_EQ(entry.text(), QString());
    EXPECT_EQ(entry.transcriptionStatus(), std::optional<QString>(QStringLiteral("pending")));
    EXPECT_EQ(entry.qualityRating(), 0);
    EXPECT_EQ(entry.transcriptionModelName(), std::nullopt);
    EXPECT_EQ(entry.transcriptionDuration(), std::nullopt);
    EXPECT_EQ(entry.timestamp(), clock.wallNow());
    EXPECT_EQ(entry.duration(), 4.5);
    EXPECT_EQ(entry.audioFileURL(), std::optional<QString>(QStringLiteral("file:///tmp/r.wav")));
    EXPECT_FALSE(entry.id().isNull());

    const Transcription twin(QString(), 4.5, QStringLiteral("file:///tmp/r.wav"), TranscriptionStatus::pending, clock);
    EXPECT_NE(twin.id(), entry.id());
}

TEST(Transcription, StoreTableHasExactlyTheNineColumns) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    auto store = openStore(path);
    ASSERT_TRUE(store);
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-shm")));

    SqliteProbe probe(path);
    QStringList layout;
    for (const QVariantList& column : probe.rows(QStringLiteral("PRAGMA table_info(\"Transcription\")"))) {
        // name type notnull default
        layout.push_back(QStringLiteral("%1 %2 %3 %4")
                             .arg(column.at(1).toString(), column.at(2).toString(), column.at(3).toString(),
                                  column.at(4).isValid() ? column.at(4).toString() : QStringLiteral("-")));
    }
    EXPECT_EQ(layout, (QStringList{
                          QStringLiteral("Z_PK INTEGER 0 -"),
                          QStringLiteral("id TEXT 1 -"),
                          QStringLiteral("text TEXT 1 -"),
                          QStringLiteral("timestamp REAL 1 -"),
                          QStringLiteral("duration REAL 1 -"),
                          QStringLiteral("audioFileURL TEXT 0 -"),
                          QStringLiteral("transcriptionModelName TEXT 0 -"),
                          QStringLiteral("transcriptionDuration REAL 0 -"),
                          QStringLiteral("transcriptionStatus TEXT 0 -"),
                          QStringLiteral("qualityRating INTEGER 1 0"),
                      }));
    // Entries are found by id and listed by time through plain indexes, which builds without them read past.
    QStringList indexes;
    for (const QVariantList& index : probe.rows(QStringLiteral("PRAGMA index_list(\"Transcription\")"))) {
        indexes.push_back(index.at(1).toString());
    }
    indexes.sort();
    EXPECT_EQ(indexes, (QStringList{QStringLiteral("Z_INDEX_Transcription_id"),
                                    QStringLiteral("Z_INDEX_Transcription_timestamp")}));
    EXPECT_EQ(probe.scalar(QStringLiteral("SELECT value FROM Z_METADATA WHERE key = 'schemaVersion'")).toString(),
              QStringLiteral("1.0.0"));
}

TEST(Transcription, EveryValueSurvivesCloseAndReopen) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    FakeClock clock;
    QUuid ratedId;
    QUuid bareId;
    {
        auto store = openStore(path);
        ASSERT_TRUE(store);
        ModelContext& context = store->mainContext();
        clock.advance(1'001ms);
        auto* rated = context.insert(std::make_unique<Transcription>(
            QStringLiteral("Hello, wörld."), 12.25, QStringLiteral("file:///home/u/Recordings/a%20b.m4a"),
            TranscriptionStatus::complete, clock));
        rated->setTranscriptionModelName(QStringLiteral("Large v3 Turbo"));
        rated->setTranscriptionDuration(1.375);
        rated->setQualityRating(-1);
        ratedId = rated->id();

        clock.advance(3ms);
        auto* bare = context.insert(
            std::make_unique<Transcription>(QString(), 0.5, std::nullopt, TranscriptionStatus::pending, clock));
        bareId = bare->id();
        ASSERT_TRUE(context.save());
    }

    auto store = openStore(path);
    ASSERT_TRUE(store);
    auto fetched = store->mainContext().fetch<Transcription>({.sortBy = {{QStringLiteral("timestamp")}}});
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched.value().size(), 2u);

    const Transcription* rated = fetched.value()[0];
    EXPECT_EQ(rated->id(), ratedId);
    EXPECT_EQ(rated->text(), QStringLiteral("Hello, wörld."));
    EXPECT_EQ(rated->timestamp(), FakeClock().wallNow().addMSecs(1'001));
    EXPECT_EQ(rated->duration(), 12.25);
    EXPECT_EQ(rated->audioFileURL(), std::optional<QString>(QStringLiteral("file:///home/u/Recordings/a%20b.m4a")));
    EXPECT_EQ(rated->transcriptionModelName(), std::optional<QString>(QStringLiteral("Large v3 Turbo")));
    EXPECT_EQ(rated->transcriptionDuration(), std::optional<double>(1.375));
    EXPECT_EQ(rated->transcriptionStatus(), std::optional<QString>(QStringLiteral("complete")));
    EXPECT_EQ(rated->qualityRating(), -1);

    const Transcription* bare = fetched.value()[1];
    EXPECT_EQ(bare->id(), bareId);
    EXPECT_EQ(bare->text(), QString());
    EXPECT_EQ(bare->timestamp(), FakeClock().wallNow().addMSecs(1'004));
    EXPECT_EQ(bare->audioFileURL(), std::nullopt);
    EXPECT_EQ(bare->transcriptionModelName(), std::nullopt);
    EXPECT_EQ(bare->transcriptionDuration(), std::nullopt);
    EXPECT_EQ(bare->transcriptionStatus(), std::optional<QString>(QStringLiteral("pending")));
    EXPECT_EQ(bare->qualityRating(), 0);
}

TEST(Transcription, RowsWrittenWithoutARatingReadTheDeclaredDefault) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    ASSERT_TRUE(openStore(path));
    {
        SqliteProbe probe(path);
        ASSERT_TRUE(
            probe.execute(QStringLiteral("INSERT INTO Transcription (id, text, timestamp, duration) VALUES "
                                         "('6f1c2d3e-4b5a-4c6d-8e7f-9a0b1c2d3e4f', 'older row', 1.5, 2)")))
            << probe.error().toStdString();
    }
    auto store = openStore(path);
    ASSERT_TRUE(store);
    auto fetched = store->mainContext().fetch<Transcription>();
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched.value().size(), 1u);
    const Transcription* row = fetched.value().front();
    EXPECT_EQ(row->qualityRating(), 0);
    EXPECT_EQ(row->transcriptionStatus(), std::nullopt);
    EXPECT_EQ(row->id(), QUuid(QStringLiteral("6f1c2d3e-4b5a-4c6d-8e7f-9a0b1c2d3e4f")));
    EXPECT_EQ(row->timestamp(), QDateTime::fromMSecsSinceEpoch(1'500, Qt::UTC));
}
