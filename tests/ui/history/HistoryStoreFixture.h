#pragma once

#include "cleanup/WordReplacement.h"
#include "core/Transcription.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"
#include "support/FakeClock.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <memory>

// A store of history entries and dictionary rules in a temporary folder (so that a second connection
// can hold its write lock), and a clock standing at a fixed "now" (in UTC).
class HistoryStoreFixture : public ::testing::Test {
protected:
    static QDateTime now() { return QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC); }

    void SetUp() override {
        auto opened = ModelStore::open(
            storePath(), ModelSchema(QVersionNumber(1, 0, 0), {Transcription::schema(), WordReplacement::schema()}));
        ASSERT_TRUE(opened) << opened.error().description.toStdString();
        m_store = std::move(opened.value());
    }

    QString storePath() const { return m_folder.filePath(QStringLiteral("default.store")); }
    ModelContext& context() { return m_store->mainContext(); }

    // An unsaved entry; the caller saves.
    Transcription* add(const QString& text, const QDateTime& timestamp,
                       TranscriptionStatus status = TranscriptionStatus::complete,
                       const std::optional<QString>& audioFileURL = std::nullopt) {
        auto* entry = context().insert(std::make_unique<Transcription>(text, 1.0, audioFileURL, status, m_clock));
        entry->setTimestamp(timestamp);
        return entry;
    }

    void save() { ASSERT_TRUE(context().save()); }

    // What the store holds for an entry, read past the context.
    QVariant stored(const QUuid& id, const QString& field) {
        auto rows = context().fetchValues<Transcription>(
            {.predicate = Predicate::equal(QStringLiteral("id"), QVariant::fromValue(id))}, {field});
        return rows && rows.value().size() == 1 ? rows.value()[0][0] : QVariant();
    }

    QTemporaryDir m_folder;
    FakeClock m_clock{now()};
    std::unique_ptr<ModelStore> m_store;
};
