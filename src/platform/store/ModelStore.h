#pragma once

#include "platform/store/ModelResult.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/SqliteDatabase.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <memory>

class ModelContext;

// The container of the app's records: one SQLite database laid out by a ModelSchema.
//
// Layout: one table per entity, named after it, with a hidden "Z_PK INTEGER PRIMARY KEY AUTOINCREMENT"
// (the row's identity, never reused) and one column per field, named exactly as the field, in
// declaration order, NOT NULL unless optional, with DEFAULT only where the field declares one. No
// other constraint; the indexes the fields ask for (see StoreIndexes), which builds that know nothing
// of them read and write past. Z_METADATA(key, value) records "schemaVersion". A file store runs in
// WAL mode, so "<file>-wal" and "<file>-shm" exist next to it while it is open.
//
// Opening creates missing tables and fails, leaving the file exactly as it was, when the file is not a
// database, a table lacks a field's column (or has it with another type), the file records another
// major schema version (newerSchema when it is a later one), or SQLite can only read it (a read-only
// file or folder: SQLITE_READONLY). Tables and columns the schema does not know are left alone.
class ModelStore {
public:
    // `lockWait`: how long opening waits for another program's lock on the file; later statements wait
    // SqliteDatabase::kDefaultBusyTimeout.
    static ModelResult<std::unique_ptr<ModelStore>> open(
        const QString& path, ModelSchema schema,
        std::chrono::milliseconds lockWait = SqliteDatabase::kDefaultBusyTimeout);
    // Kept in memory for the life of the store: for when no file can be opened.
    static ModelResult<std::unique_ptr<ModelStore>> openInMemory(ModelSchema schema);

    ~ModelStore();
    ModelStore(const ModelStore&) = delete;
    ModelStore& operator=(const ModelStore&) = delete;

    // The context the app's controllers and views share.
    ModelContext& mainContext() { return *m_mainContext; }
    const ModelSchema& schema() const { return m_schema; }
    // Empty for an in-memory store.
    const QString& path() const { return m_path; }

    SqliteDatabase& database() { return *m_database; }
    // Closes the file for good: reads and saves fail from then on, and nothing this process still does
    // writes to it (the erase of all data removes it next).
    void close();
    // Whether the field has its substring index in this store (see StoreIndexes).
    bool hasSubstringIndex(const QString& entity, const QString& field) const;

private:
    ModelStore(QString path, ModelSchema schema, std::unique_ptr<SqliteDatabase> database);
    static ModelResult<std::unique_ptr<ModelStore>> openAt(const QString& path, ModelSchema schema,
                                                           std::chrono::milliseconds lockWait);
    ModelResult<void> prepareSchema();

    QString m_path;
    ModelSchema m_schema;
    std::unique_ptr<SqliteDatabase> m_database;
    QSet<QString> m_substringIndexes;  // by table name
    std::unique_ptr<ModelContext> m_mainContext;  // after m_database: its records go before the connection
};
