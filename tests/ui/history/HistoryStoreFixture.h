#pragma once

#include "app/Transcription.h"
#include "platform/ModelContext.h"
#include "platform/ModelStore.h"
#include "support/FakeClock.h"
#include "support/MemoryStore.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

// A store of history entries in memory and a clock standing at a fixed "now" (in UTC).
class HistoryStoreFixture : public ::testing::Test {
protected:
    static QDateTime now() { return QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC); }

    void SetUp() override {
        m_store = openMemoryStore({Transcription::schema()});
        ASSERT_TRUE(m_store);
    }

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

    FakeClock m_clock{now()};
    std::unique_ptr<ModelStore> m_store;
};
