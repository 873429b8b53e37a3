#pragma once

#include "platform/store/ModelResult.h"
#include "platform/store/ModelSchema.h"

#include <QSet>
#include <QString>

class SqliteDatabase;

// The indexes a schema's fields ask for (FieldIndex), made in the store file when it opens, inside the
// transaction that prepares the schema.
//
// Both kinds live in the same file as the tables, next to them, and SQLite itself keeps them up to date:
// a sorted index is an ordinary index, and a substring index is an FTS5 trigram table over the field
// ("Z_SEARCH_<entity>_<field>", external content: it holds no copy of the text) kept by three triggers
// in plain SQL. A build that knows nothing of them reads and writes the file as before, and its writes
// keep the indexes right. A file without them gets them, built from its rows, the first time it is
// opened here; nothing else in it changes.
class StoreIndexes {
public:
    // Makes what is missing. Answers the substring indexes present afterwards, by table name: none where
    // this SQLite has no FTS5 (searches then read every row, as they did before the index existed).
    static ModelResult<QSet<QString>> prepare(SqliteDatabase& database, const ModelSchema& schema);

    static QString substringTableName(const QString& entity, const QString& field);
    static QString sortedIndexName(const QString& entity, const QString& field);
};
