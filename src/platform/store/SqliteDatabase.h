#pragma once

#include "platform/store/ModelResult.h"
#include "platform/store/SqliteStatement.h"

#include <QString>

#include <chrono>
#include <memory>

struct sqlite3;

// One SQLite connection, closed when it goes away. Errors come back as ModelError with SQLite's own
// message, which is readable enough to show ("file is not a database").
class SqliteDatabase {
public:
    // How long a statement waits for another connection's lock before it fails as busy. Only this
    // process writes the store; a short wait covers an outside reader (a backup, the sqlite3 shell)
    // holding a lock for a moment without freezing the main thread when something holds it for long.
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{250};

    enum class Access {
        readWrite,  // creates the file when missing
        readOnly,   // never writes the file; fails when it is missing
    };

    // A table, column or trigger name as SQL text, whatever characters it holds.
    static QString quotedIdentifier(const QString& identifier);

    // Opens the file; an empty path opens a private in-memory database.
    static ModelResult<std::unique_ptr<SqliteDatabase>> open(const QString& path, Access access = Access::readWrite);

    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    ModelResult<void> execute(const QString& sql, ModelError::Kind failureKind = ModelError::Kind::storeFailure);
    ModelResult<SqliteStatement> prepare(const QString& sql,
                                         ModelError::Kind failureKind = ModelError::Kind::storeFailure);
    // Ends the connection to the file for good (its write-ahead log folded back in first, unless
    // setCheckpointOnClose(false) asked to leave file and journal as they are): from then on
    // every statement fails with "The store is closed." and nothing reaches the file again.
    void close();
    bool isClosed() const { return m_closed; }

    // The connection's last error as a ModelError.
    ModelError lastError(ModelError::Kind kind) const;
    ModelError errorFor(const SqliteStatement& statement, ModelError::Kind kind) const;

    void setBusyTimeout(std::chrono::milliseconds timeout);
    // Whether closing the last connection folds the write-ahead journal into the file and deletes it
    // (SQLite's default). Off, the file and its journal stay exactly as they are when it closes.
    void setCheckpointOnClose(bool enabled);
    // Whether SQLite opened the file for reading only: asked for it, or the file or its folder refuse
    // writing, in which case SQLite opens it read-only without saying so.
    bool isReadOnly() const;

    qint64 lastInsertRowId() const;
    qint64 changes() const;
    bool inTransaction() const;

    // Moves on whenever the saved data may have changed, through this connection (its running count of
    // written rows) or any other (SQLite's data version), so that a reader may keep what it derived from
    // the data for as long as the revision stays the same. A write that was rolled back moves it too.
    struct Revision {
        qint64 ownChanges = -1;
        qint64 dataVersion = -1;
        // False when it could not be read: such a revision says nothing, not even about itself.
        bool isKnown() const { return dataVersion >= 0; }
        bool operator==(const Revision&) const = default;
    };
    Revision revision();

private:
    explicit SqliteDatabase(sqlite3* handle);
    void registerFunctions();

    sqlite3* m_handle;
    bool m_closed = false;
    bool m_checkpointOnClose = true;
};
