/*
 * Opens a SQLite file, or a store in memory, and either makes it fit the given schema or refuses
 * it. Both public ways in lead to openAt(), which validates the entities, opens the connection,
 * builds the store around it and runs prepareSchema(). That step creates missing tables, checks
 * existing ones, prepares indexes and records the version in a single transaction, so a refusal in
 * there rolls back whatever it had done. Checkpointing on close stays off until this has
 * succeeded, and the context is destroyed before the connection it works through.
 */
#include "platform/store/ModelStore.h"

#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/StoreIndexes.h"

#include <QHash>
#include <QStringList>

#include <sqlite3.h>

QUELVOX_LOGGING_CATEGORY(lcModelStore, "ModelStore")

namespace {

// The SQL in prepareSchema() spells this name out again, so both must change together; otherwise
// the existence check looks for a table that nothing creates.
const QString kMetadataTable = QStringLiteral("Z_METADATA");
const QString kSchemaVersionKey = QStringLiteral("schemaVersion");

// Literal of a declared default. Defaults come from record types in code, never from outside input,
// and texts are still quoted the SQL way.
QString sqlLiteral(FieldType type, const QVariant& value) {
    // Dates become seconds since the epoch: 1500 ms is written as 1.5. Seventeen significant
    // digits are enough for a double to read back as the same value. In texts a quote is doubled,
    // so O'Brien becomes 'O''Brien'.
    switch (type) {
    case FieldType::uuid:
    case FieldType::text: {
        QString text = type == FieldType::uuid ? value.toUuid().toString(QUuid::WithoutBraces) : value.toString();
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    case FieldType::date:
        return QString::number(static_cast<double>(value.toDateTime().toMSecsSinceEpoch()) / 1000.0, 'g', 17);
    case FieldType::real:
        return QString::number(value.toDouble(), 'g', 17);
    case FieldType::integer:
        return QString::number(value.toLongLong());
    case FieldType::boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    return QStringLiteral("NULL");
}

// AUTOINCREMENT keeps SQLite from giving the key of a deleted row to a later one. Fields follow in
// schema order, and one that is not optional gets NOT NULL.
QString createTableSql(const EntitySchema& entity) {
    QStringList columns{QStringLiteral("\"Z_PK\" INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const FieldDescription& field : entity.fields()) {
        QString column = SqliteDatabase::quotedIdentifier(field.name) + QLatin1Char(' ') + sqlTypeName(field.type);
        if (!field.optional) {
            column += QStringLiteral(" NOT NULL");
        }
        if (field.schemaDefault.isValid()) {
            column += QStringLiteral(" DEFAULT ") +
                      sqlLiteral(field.type, canonicalFieldValue(field.type, field.schemaDefault).value_or(QVariant()));
        }
        columns.push_back(column);
    }
    // Passing both texts to one arg() call fills the places together, so a "%2" inside an entity
    // name is not itself replaced.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(SqliteDatabase::quotedIdentifier(entity.name()), columns.join(QStringLiteral(", ")));
}

// SQLite's type affinity of a declared column type, so a column declared "INT" or "DOUBLE" by some
// other writer still counts as the right type.
QString affinity(const QString& declaredType) {
    // The order of the tests matters and follows SQLite's own: INT wins over the rest, so
    // "CHARINT" counts as INTEGER. A type that matches nothing, such as "DECIMAL(10,2)", is
    // NUMERIC, and a column declared without a type is BLOB.
    const QString upper = declaredType.toUpper();
    if (upper.contains(QStringLiteral("INT"))) {
        return QStringLiteral("INTEGER");
    }
    if (upper.contains(QStringLiteral("CHAR")) || upper.contains(QStringLiteral("CLOB")) ||
        upper.contains(QStringLiteral("TEXT"))) {
        return QStringLiteral("TEXT");
    }
    if (upper.contains(QStringLiteral("REAL")) || upper.contains(QStringLiteral("FLOA")) ||
        upper.contains(QStringLiteral("DOUB"))) {
        return QStringLiteral("REAL");
    }
    return upper.isEmpty() ? QStringLiteral("BLOB") : QStringLiteral("NUMERIC");
}

// The code is 0 because the mismatch is found by comparing here, not reported by SQLite.
ModelError incompatible(const QString& description) {
    return ModelError{ModelError::Kind::incompatibleSchema, description, 0};
}

}  // namespace

// The context gets a reference to this store, so it is created last, once the members set above
// are in place. The schema is not checked against the file here; openAt() does that next through
// prepareSchema().
ModelStore::ModelStore(QString path, ModelSchema schema, std::unique_ptr<SqliteDatabase> database)
    : m_path(std::move(path)), m_schema(std::move(schema)), m_database(std::move(database)) {
    m_mainContext = std::make_unique<ModelContext>(*this);
}

// Answers from the set that prepareSchema() filled while opening, without running SQL. The lookup
// key is the index's table name, derived from entity and field.
bool ModelStore::hasSubstringIndex(const QString& entity, const QString& field) const {
    return m_substringIndexes.contains(StoreIndexes::substringTableName(entity, field));
}

ModelStore::~ModelStore() {
    // Records first: they belong to the context, which must not outlive the connection.
    m_mainContext.reset();
}

// A second call does nothing. Only the connection is closed: the context and the records it owns
// stay alive until the store is destroyed.
void ModelStore::close() {
    if (!m_database->isClosed()) {
        qCInfo(lcModelStore) << "closing the store" << (m_path.isEmpty() ? QStringLiteral("in memory") : m_path);
        m_database->close();
    }
}

ModelResult<std::unique_ptr<ModelStore>> ModelStore::open(const QString& path, ModelSchema schema,
                                                          std::chrono::milliseconds lockWait) {
    // An empty path means "in memory" to openAt(), so it is refused here; a caller that lost its
    // path would otherwise get a store that vanishes on close.
    if (path.isEmpty()) {
        return ModelError{ModelError::Kind::openFailed, QStringLiteral("No store file was given"), 0};
    }
    return openAt(path, std::move(schema), lockWait);
}

ModelResult<std::unique_ptr<ModelStore>> ModelStore::openInMemory(ModelSchema schema) {
    return openAt(QString(), std::move(schema), SqliteDatabase::kDefaultBusyTimeout);
}

ModelResult<std::unique_ptr<ModelStore>> ModelStore::openAt(const QString& path, ModelSchema schema,
                                                            std::chrono::milliseconds lockWait) {
    // Checked before the file is opened, so a faulty schema never touches it.
    for (const EntitySchema& entity : schema.entities()) {
        if (const QString problem = entity.validationError(); !problem.isEmpty()) {
            return ModelError{ModelError::Kind::invalidRequest, problem, 0};
        }
    }
    auto database = SqliteDatabase::open(path);
    if (!database) {
        qCWarning(lcModelStore) << "Cannot open the store, SQLite code" << database.error().sqliteCode;
        return database.error();
    }
    // A file refused below is closed again: closing must not fold its journal into it or delete the
    // journal, for the file may be damaged or another version's, and is to be kept exactly as it is.
    database.value()->setCheckpointOnClose(false);
    if (database.value()->isReadOnly()) {
        // SQLite falls back to reading silently; every later save would fail instead.
        qCWarning(lcModelStore) << "The store can only be read: the file or its folder refuses writing";
        // SQLite has reported no failure at this point, so the error is put together by hand with
        // the code that a refused write would give.
        return ModelError{ModelError::Kind::openFailed, QStringLiteral("attempt to write a readonly database"),
                          SQLITE_READONLY};
    }
    // The caller's wait applies only to preparing the schema, where another connection may hold
    // the lock. The default returns right after, whatever the outcome.
    database.value()->setBusyTimeout(lockWait);
    // The schema and the database are moved into the store here, so the code below reaches them
    // through the store only.
    std::unique_ptr<ModelStore> store(new ModelStore(path, std::move(schema), std::move(database.value())));
    auto prepared = store->prepareSchema();
    store->database().setBusyTimeout(SqliteDatabase::kDefaultBusyTimeout);
    // Returning destroys the store and with it the connection, while checkpointing on close is
    // still off.
    if (!prepared) {
        qCWarning(lcModelStore) << "Store refused, SQLite code" << prepared.error().sqliteCode;
        return prepared.error();
    }
    store->database().setCheckpointOnClose(true);
    qCInfo(lcModelStore) << "Opened" << (path.isEmpty() ? QStringLiteral("an in-memory store") : path) << "with"
                         << store->m_schema.entities().size() << "entities";
    return store;
}

ModelResult<void> ModelStore::prepareSchema() {
    SqliteDatabase& db = *m_database;
    // SQLite reads the file lazily: this first statement is where a file that is not a database fails.
    if (auto readable = db.execute(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), ModelError::Kind::openFailed);
        !readable) {
        return readable;
    }
    // Takes the write lock before the tables are listed. With a plain BEGIN, two processes opening
    // a new file could both find a table missing and both try to create it.
    if (auto begin = db.execute(QStringLiteral("BEGIN IMMEDIATE"), ModelError::Kind::openFailed); !begin) {
        return begin;
    }
    // The steps run in a lambda so that each early return arrives at the single rollback below,
    // with the local statements already gone.
    auto result = [&]() -> ModelResult<void> {
        auto tables = db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"),
                                 ModelError::Kind::openFailed);
        if (!tables) {
            return tables.error();
        }
        // A snapshot from before anything is created: the later tests against it tell what the
        // file held when it was opened.
        QStringList existing;
        while (true) {
            const auto step = tables.value().step();
            if (step == SqliteStatement::StepResult::failed) {
                return db.errorFor(tables.value(), ModelError::Kind::openFailed);
            }
            if (step == SqliteStatement::StepResult::done) {
                break;
            }
            existing.push_back(tables.value().text(0));
        }

        if (existing.contains(kMetadataTable)) {
            auto read = db.prepare(QStringLiteral("SELECT value FROM Z_METADATA WHERE key = ?"));
            if (!read) {
                return read.error();
            }
            read.value().bindText(1, kSchemaVersionKey);
            const auto step = read.value().step();
            if (step == SqliteStatement::StepResult::failed) {
                return db.errorFor(read.value(), ModelError::Kind::storeFailure);
            }
            // A metadata table without a version row is accepted; the insert at the end then adds
            // the row.
            if (step == SqliteStatement::StepResult::row) {
                const QString stored = read.value().text(0);
                const QVersionNumber version = QVersionNumber::fromString(stored);
                // Only major versions count. With schema 2.1, a stored 3.0 is newer, 1.4 is
                // incompatible and 2.0 is accepted. Text that does not parse gives a null version
                // and falls to the second test.
                if (!version.isNull() && version.majorVersion() > m_schema.version().majorVersion()) {
                    return ModelError{ModelError::Kind::newerSchema,
                                      QStringLiteral("The data store has schema version %1, written by a newer "
                                                     "version of the app; this one reads version %2")
                                          .arg(stored, m_schema.version().toString()),
                                      0};
                }
                if (version.isNull() || version.majorVersion() != m_schema.version().majorVersion()) {
                    return incompatible(QStringLiteral("The data store has schema version %1; this version of "
                                                       "the app reads version %2")
                                            .arg(stored, m_schema.version().toString()));
                }
            }
        }

        for (const EntitySchema& entity : m_schema.entities()) {
            if (!existing.contains(entity.name())) {
                if (auto created = db.execute(createTableSql(entity)); !created) {
                    return created;
                }
                continue;
            }
            auto info = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(SqliteDatabase::quotedIdentifier(entity.name())));
            if (!info) {
                return info.error();
            }
            // SQLite compares column names without regard to case, so both sides are lowered
            // before the lookup.
            QHash<QString, QString> columnTypes;  // lower-case name -> declared type
            bool hasKey = false;
            while (info.value().step() == SqliteStatement::StepResult::row) {
                const QString name = info.value().text(1);
                columnTypes.insert(name.toLower(), info.value().text(2));
                // Column 5 of table_info is the column's position in the primary key, counted from
                // 1, and 0 for a column outside it.
                hasKey = hasKey || (name == QStringLiteral("Z_PK") && info.value().integer(5) > 0);
            }
            if (!hasKey) {
                return incompatible(QStringLiteral("The table \"%1\" has no Z_PK key column").arg(entity.name()));
            }
            // Goes through the schema's fields, not the table's columns, so extra columns in the
            // file do no harm. NOT NULL and defaults are not compared.
            for (const FieldDescription& field : entity.fields()) {
                const auto found = columnTypes.constFind(field.name.toLower());
                if (found == columnTypes.constEnd()) {
                    return incompatible(
                        QStringLiteral("The table \"%1\" has no column \"%2\"").arg(entity.name(), field.name));
                }
                if (affinity(*found) != sqlTypeName(field.type)) {
                    return incompatible(QStringLiteral("The column \"%1\" of \"%2\" holds %3, not %4")
                                            .arg(field.name, entity.name(), *found, sqlTypeName(field.type)));
                }
            }
        }

        // Runs after the loop, when each entity has its table, and inside the same transaction, so
        // a later failure undoes the index work too.
        auto indexes = StoreIndexes::prepare(db, m_schema);
        if (!indexes) {
            return indexes.error();
        }
        m_substringIndexes = std::move(indexes.value());

        if (!existing.contains(kMetadataTable)) {
            if (auto created = db.execute(
                    QStringLiteral("CREATE TABLE Z_METADATA (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"));
                !created) {
                return created;
            }
        }
        // An existing version row is left alone: a file recorded as 2.0 and opened with schema 2.1
        // keeps saying 2.0.
        auto record = db.prepare(QStringLiteral("INSERT OR IGNORE INTO Z_METADATA (key, value) VALUES (?, ?)"));
        if (!record) {
            return record.error();
        }
        record.value().bindText(1, kSchemaVersionKey);
        record.value().bindText(2, m_schema.version().toString());
        if (record.value().step() == SqliteStatement::StepResult::failed) {
            return db.errorFor(record.value(), ModelError::Kind::storeFailure);
        }
        return {};
    }();

    if (!result) {
        // The rollback's own result is dropped, so that the caller learns the first error, the one
        // that explains the refusal.
        db.execute(QStringLiteral("ROLLBACK"));
        return result;
    }
    // A failed COMMIT can leave the transaction open, for example when the file is busy, hence the
    // rollback here as well.
    if (auto commit = db.execute(QStringLiteral("COMMIT")); !commit) {
        db.execute(QStringLiteral("ROLLBACK"));
        return commit;
    }
    // Only now, so that a refused file is left exactly as it was found.
    if (!m_path.isEmpty()) {
        // SQLite cannot switch to WAL inside a transaction, which is another reason to wait for
        // the commit. A failure from here on still refuses the store, but the tables created above
        // stay in the file.
        if (auto wal = db.execute(QStringLiteral("PRAGMA journal_mode=WAL"), ModelError::Kind::openFailed); !wal) {
            return wal;
        }
        // WAL with NORMAL loses at most the last commits on power loss and never corrupts the file.
        if (auto sync = db.execute(QStringLiteral("PRAGMA synchronous=NORMAL"), ModelError::Kind::openFailed); !sync) {
            return sync;
        }
        // The side files appear with the first read in WAL mode; make them exist while the store is open,
        // as tools and the repair step expect, rather than only after the first fetch.
        if (auto touch = db.execute(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")); !touch) {
            return touch;
        }
    }
    return {};
}
