#pragma once

#include "platform/ModelResult.h"
#include "platform/SqliteStatement.h"

#include <QString>

#include <memory>

struct sqlite3;

// One SQLite connection, closed when it goes away. Errors come back as ModelError with SQLite's own
// message, which is readable enough to show ("file is not a database").
class SqliteDatabase {
public:
    // Opens the file, creating it when missing; an empty path opens a private in-memory database.
    static ModelResult<std::unique_ptr<SqliteDatabase>> open(const QString& path);

    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    ModelResult<void> execute(const QString& sql, ModelError::Kind failureKind = ModelError::Kind::storeFailure);
    ModelResult<SqliteStatement> prepare(const QString& sql,
                                         ModelError::Kind failureKind = ModelError::Kind::storeFailure);
    // The connection's last error as a ModelError.
    ModelError lastError(ModelError::Kind kind) const;
    ModelError errorFor(const SqliteStatement& statement, ModelError::Kind kind) const;

    qint64 lastInsertRowId() const;
    qint64 changes() const;
    bool inTransaction() const;

private:
    explicit SqliteDatabase(sqlite3* handle);
    void registerFunctions();

    sqlite3* m_handle;
};
