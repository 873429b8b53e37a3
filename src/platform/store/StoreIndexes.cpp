/*
 * Creates the indexes that a schema's fields ask for and the file lacks. prepare() lists the
 * tables, indexes and triggers already there, then goes through the fields: a sorted one gets an
 * ordinary index, a substring one an FTS5 table with three triggers, remade as a set when a part
 * is missing. Existing objects are recognised by name alone, so changing how names are built makes
 * files get new indexes beside the old ones. A failed FTS5 build costs only that index, while a
 * failed sorted index ends prepare() with the error.
 */
#include "platform/store/StoreIndexes.h"

#include "platform/base/Logging.h"
#include "platform/store/SqliteDatabase.h"

#include <QElapsedTimer>
#include <QStringList>

QUELVOX_LOGGING_CATEGORY(lcStoreIndexes, "ModelStore")

namespace {

// The names of the schema objects in the file: entity and field names are plain identifiers (checked by
// the schema), so they need no escaping beyond the quotes.
QStringList existingObjects(SqliteDatabase& database, const QString& type) {
    // Stays empty when the query cannot be prepared, which prepare() takes to mean that nothing of
    // this type exists.
    QStringList names;
    auto statement = database.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?"));
    if (!statement) {
        return names;
    }
    statement.value().bindText(1, type);
    while (statement.value().step() == SqliteStatement::StepResult::row) {
        names.push_back(statement.value().text(0));
    }
    return names;
}

// The order matters: makeSubstringIndex() picks the names by position, 0 for insert, 1 for delete
// and 2 for update.
QStringList triggerNames(const QString& table) {
    return {table + QStringLiteral("_insert"), table + QStringLiteral("_delete"), table + QStringLiteral("_update")};
}

// The trigram table and the triggers that keep it, made afresh: a set that lost a part would answer
// with stale rows. Rebuilt from the entity's rows.
ModelResult<void> makeSubstringIndex(SqliteDatabase& database, const QString& entity, const QString& field,
                                     const QString& table) {
    // The triggers sit on the entity's table, not on the trigram table, so dropping the latter
    // would leave them behind and creating them again would fail on the taken names.
    const QStringList triggers = triggerNames(table);
    for (const QString& trigger : triggers) {
        if (auto dropped = database.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(SqliteDatabase::quotedIdentifier(trigger)));
            !dropped) {
            return dropped;
        }
    }
    if (auto dropped = database.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(SqliteDatabase::quotedIdentifier(table))); !dropped) {
        return dropped;
    }
    const QString index = SqliteDatabase::quotedIdentifier(table);
    const QString column = SqliteDatabase::quotedIdentifier(field);
    const QString owner = SqliteDatabase::quotedIdentifier(entity);
    // The trigram table reads its text from the entity's table, matching its rowid to Z_PK. Having
    // no copy, it cannot look up what a changed row used to say, so the delete and update triggers
    // hand it the old text with the 'delete' command, written to the column named like the table
    // itself. An update removes the old text before adding the new, and fires only when this field
    // is set. The rebuild comes last and indexes the rows that were there before the triggers.
    const QStringList statements{
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='Z_PK', tokenize='trigram')")
            .arg(index, column, entity),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN INSERT INTO %3(rowid, %4) VALUES (new.Z_PK, new.%4); "
                       "END")
            .arg(SqliteDatabase::quotedIdentifier(triggers[0]), owner, index, column),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN INSERT INTO %3(%3, rowid, %4) VALUES ('delete', "
                       "old.Z_PK, old.%4); END")
            .arg(SqliteDatabase::quotedIdentifier(triggers[1]), owner, index, column),
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %4 ON %2 BEGIN INSERT INTO %3(%3, rowid, %4) VALUES "
                       "('delete', old.Z_PK, old.%4); INSERT INTO %3(rowid, %4) VALUES (new.Z_PK, new.%4); END")
            .arg(SqliteDatabase::quotedIdentifier(triggers[2]), owner, index, column),
        QStringLiteral("INSERT INTO %1(%1) VALUES ('rebuild')").arg(index),
    };
    for (const QString& sql : statements) {
        // Stops at the first failure and leaves what was already made; prepare() undoes it by
        // rolling back its savepoint.
        if (auto done = database.execute(sql); !done) {
            return done;
        }
    }
    return {};
}

}  // namespace

QString StoreIndexes::substringTableName(const QString& entity, const QString& field) {
    // Entity Note with field title gives Z_SEARCH_Note_title, and its insert trigger is
    // Z_SEARCH_Note_title_insert.
    return QStringLiteral("Z_SEARCH_%1_%2").arg(entity, field);
}

QString StoreIndexes::sortedIndexName(const QString& entity, const QString& field) {
    return QStringLiteral("Z_INDEX_%1_%2").arg(entity, field);
}

ModelResult<QSet<QString>> StoreIndexes::prepare(SqliteDatabase& database, const ModelSchema& schema) {
    const QStringList tables = existingObjects(database, QStringLiteral("table"));
    const QStringList indexes = existingObjects(database, QStringLiteral("index"));
    const QStringList triggers = existingObjects(database, QStringLiteral("trigger"));
    QSet<QString> substringIndexes;
    for (const EntitySchema& entity : schema.entities()) {
        for (const FieldDescription& field : entity.fields()) {
            if (field.index == FieldIndex::sorted) {
                const QString name = sortedIndexName(entity.name(), field.name);
                // Only the name is compared: an index of that name stays as it is, even if its
                // definition differs.
                if (!indexes.contains(name)) {
                    if (auto made = database.execute(QStringLiteral("CREATE INDEX %1 ON %2(%3)")
                                                         .arg(SqliteDatabase::quotedIdentifier(name), SqliteDatabase::quotedIdentifier(entity.name()), SqliteDatabase::quotedIdentifier(field.name)));
                        !made) {
                        return made.error();
                    }
                }
                continue;
            }
            if (field.index != FieldIndex::substring) {
                continue;
            }
            const QString table = substringTableName(entity.name(), field.name);
            // All four parts must be there. With the update trigger missing, for instance, the
            // table would go on finding rows by text they no longer hold.
            bool complete = tables.contains(table);
            for (const QString& trigger : triggerNames(table)) {
                complete = complete && triggers.contains(trigger);
            }
            if (!complete) {
                QElapsedTimer timer;
                timer.start();
                // In a savepoint of its own: an SQLite without FTS5 leaves the rest of the opening intact.
                if (auto begun = database.execute(QStringLiteral("SAVEPOINT substring_index")); !begun) {
                    return begun.error();
                }
                if (auto made = makeSubstringIndex(database, entity.name(), field.name, table); !made) {
                    // ROLLBACK TO undoes the work but keeps the savepoint open, so the RELEASE
                    // after it is needed to end it. The enclosing transaction, with the indexes
                    // made so far, goes on.
                    database.execute(QStringLiteral("ROLLBACK TO substring_index"));
                    database.execute(QStringLiteral("RELEASE substring_index"));
                    qCWarning(lcStoreIndexes).noquote() << "No search index for" << entity.name() << field.name << "-"
                                                        << made.error().description << "- searches read every row";
                    // Skips the insert below, so the caller is not told of an index that does not
                    // exist.
                    continue;
                }
                // Hands the new table and triggers over to the enclosing transaction; they last
                // only if that one commits.
                if (auto released = database.execute(QStringLiteral("RELEASE substring_index")); !released) {
                    return released.error();
                }
                qCInfo(lcStoreIndexes).noquote() << "Built the search index of" << entity.name() << field.name << "in"
                                                 << timer.elapsed() << "ms";
            }
            // Reached both for a set found complete and for one just built.
            substringIndexes.insert(table);
        }
    }
    return substringIndexes;
}
