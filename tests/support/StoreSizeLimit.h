#pragma once

#include "platform/store/SqliteDatabase.h"
#include "platform/store/SqliteStatement.h"

#include <gtest/gtest.h>

// A full disk for one store, where no small file system can be mounted: SQLite's own size limit fails a
// write as a full disk does (SQLITE_FULL). Held at the pages the store has now, it takes nothing that
// needs one more; lifted again, there is room.

inline ::testing::AssertionResult holdStoreAtItsSize(SqliteDatabase& database) {
    auto pages = database.prepare(QStringLiteral("PRAGMA page_count"));
    if (!pages || pages.value().step() != SqliteStatement::StepResult::row) {
        return ::testing::AssertionFailure() << "the store's page count could not be read";
    }
    if (!database.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.value().integer(0)))) {
        return ::testing::AssertionFailure() << "the store's size limit could not be set";
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult liftStoreSizeLimit(SqliteDatabase& database) {
    if (!database.execute(QStringLiteral("PRAGMA max_page_count = 1000000"))) {
        return ::testing::AssertionFailure() << "the store's size limit could not be lifted";
    }
    return ::testing::AssertionSuccess();
}
