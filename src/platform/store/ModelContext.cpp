/*
 * Keeps a store's records as live objects, collects insertions, edits and removals, and writes
 * them in one transaction. m_inserted, m_changed and m_removed hold the pending work: save()
 * empties them after its commit, rollback() without writing. m_owned keeps the objects alive and
 * m_rows finds the one for a row id, so a row fetched twice gives the same object. Fetches, counts
 * and conditional deletions all go through translate(), which turns a predicate into SQL with
 * parameters. They match against what the store holds, so pending work does not affect which rows
 * are found.
 */
#include "platform/store/ModelContext.h"

#include "platform/base/Logging.h"
#include "platform/store/EntitySchema.h"
#include "platform/store/ModelStore.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/StoreIndexes.h"
#include "platform/store/SubstringIndex.h"

#include <QSet>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <map>

QUELVOX_LOGGING_CATEGORY(lcModelContext, "ModelContext")

struct ModelContext::SqlCondition {
    // Has one "?" for each entry of `parameters`, in the same order. Values stay out of the text,
    // so whoever adds a piece of SQL with a "?" must add its parameter at the same point.
    QString sql;
    // Each parameter with the type of the field it is compared with, so it binds in that field's form.
    std::vector<std::pair<FieldType, QVariant>> parameters;
};

namespace {

// Quotes inside the name are not doubled, so this suits only names made of letters, digits and
// '_', which is what EntitySchema::validationError() asks for.
QString quoted(const QString& identifier) {
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

ModelError invalidRequest(const QString& description) {
    return ModelError{ModelError::Kind::invalidRequest, description, 0};
}

// Takes the pointer out of the list and leaves the object alone. A record that is not in the list
// changes nothing, so callers need not look first.
void erase(std::vector<PersistentModel*>& list, PersistentModel* record) {
    list.erase(std::remove(list.begin(), list.end(), record), list.end());
}

// IS and IS NOT treat NULL as a value, unlike = and <>: notEqual "a" also finds rows whose field
// is absent, and equal with an absent value finds just those rows. The four ordering operators
// give NULL when either side is NULL, so such rows do not match.
const char* comparisonOperator(Predicate::Comparison comparison) {
    switch (comparison) {
    case Predicate::Comparison::equal:
        return " IS ?";
    case Predicate::Comparison::notEqual:
        return " IS NOT ?";
    case Predicate::Comparison::less:
        return " < ?";
    case Predicate::Comparison::lessOrEqual:
        return " <= ?";
    case Predicate::Comparison::greater:
        return " > ?";
    case Predicate::Comparison::greaterOrEqual:
        return " >= ?";
    case Predicate::Comparison::containsCaseInsensitive:
    case Predicate::Comparison::isNull:
    case Predicate::Comparison::isNotNull:
    case Predicate::Comparison::isIn:
        break;
    }
    // Reached by the comparisons that translate() writes out itself before it would ask for an
    // operator.
    return "";
}

}  // namespace

ModelContext::ModelContext(ModelStore& store, QObject* parent) : QObject(parent), m_store(store) {}

ModelContext::~ModelContext() = default;

bool ModelContext::ownsRecord(const PersistentModel* record) const {
    return record != nullptr && record->m_context == this;
}

// Takes the record over and returns a plain pointer to it, or null for null. Nothing is written
// until save(). Until then the record has no row id and is not in m_rows, so a fetch does not
// return it; unsavedRecords() does.
PersistentModel* ModelContext::insertRecord(std::unique_ptr<PersistentModel> record) {
    Q_ASSERT(QThread::currentThread() == thread());
    PersistentModel* raw = record.get();
    if (raw == nullptr) {
        return nullptr;
    }
    if (raw->m_context != nullptr) {
        // unique_ptr ownership makes this unreachable unless a caller re-wrapped a raw pointer.
        qCWarning(lcModelContext) << "Record of" << raw->entitySchema().name() << "is already in a context";
        // The other owner still holds the object. Letting this second unique_ptr destroy it would
        // leave that owner with a dangling pointer and delete it twice.
        static_cast<void>(record.release());
        return raw;
    }
    raw->m_context = this;
    raw->m_lifecycle = PersistentModel::Lifecycle::pendingInsert;
    m_owned.push_back(std::move(record));
    m_inserted.push_back(raw);
    return raw;
}

// What happens depends on how far the record has come. One that was never saved is dropped at
// once, with no SQL needed; a saved one waits in m_removed for save(); a second removal does
// nothing. The object stays in m_owned in each case, so pointers to it remain usable while the
// context holds it.
void ModelContext::remove(PersistentModel* record) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (!ownsRecord(record)) {
        qCWarning(lcModelContext) << "Removal of a record this context does not hold was ignored";
        return;
    }
    switch (record->m_lifecycle) {
    case PersistentModel::Lifecycle::pendingInsert:
        erase(m_inserted, record);
        record->m_lifecycle = PersistentModel::Lifecycle::removed;
        Q_EMIT unsavedInsertionDropped(record);
        return;
    case PersistentModel::Lifecycle::persisted:
        // If the record also has edits, it stays in m_changed. save() skips those edits because
        // the state is no longer `persisted`, and rollback() can still revert them.
        record->m_lifecycle = PersistentModel::Lifecycle::pendingRemoval;
        m_removed.push_back(record);
        return;
    case PersistentModel::Lifecycle::transient:
    case PersistentModel::Lifecycle::pendingRemoval:
    case PersistentModel::Lifecycle::removed:
        return;
    }
}

// The flag keeps a record in m_changed once, however many fields are set. It must be cleared
// whenever the record leaves that list, or later edits would go unnoticed. Records awaiting
// insertion are not tracked, as writeInsert() writes all their fields anyway.
void ModelContext::recordDidChange(PersistentModel* record) {
    if (record->m_lifecycle == PersistentModel::Lifecycle::persisted && !record->m_trackedAsChanged) {
        record->m_trackedAsChanged = true;
        m_changed.push_back(record);
    }
}

bool ModelContext::hasChanges() const {
    if (!m_inserted.empty() || !m_removed.empty()) {
        return true;
    }
    // Being listed in m_changed is not enough: hasChanges() of the record decides, as it does in
    // save().
    return std::any_of(m_changed.begin(), m_changed.end(), [](const PersistentModel* r) { return r->hasChanges(); });
}

// Insertions come first, in the order they were made, then edited records. Records marked for
// removal are left out. Entities are compared by name, so a different EntitySchema object with the
// same name matches too.
std::vector<PersistentModel*> ModelContext::unsavedRecords(const EntitySchema& entity) const {
    std::vector<PersistentModel*> records;
    const auto ofEntity = [&entity](const PersistentModel* record) {
        return record->entitySchema().name() == entity.name();
    };
    for (PersistentModel* record : m_inserted) {
        if (ofEntity(record)) {
            records.push_back(record);
        }
    }
    for (PersistentModel* record : m_changed) {
        if (ofEntity(record) && record->m_lifecycle == PersistentModel::Lifecycle::persisted && record->hasChanges()) {
            records.push_back(record);
        }
    }
    return records;
}

void ModelContext::rollback() {
    Q_ASSERT(QThread::currentThread() == thread());
    // All three lists are emptied and every state is set before the first record is reverted or
    // the first signal goes out, so a slot that calls back into the context finds no half-undone
    // work.
    const std::vector<PersistentModel*> dropped = std::exchange(m_inserted, {});
    for (PersistentModel* record : dropped) {
        record->m_lifecycle = PersistentModel::Lifecycle::removed;
    }
    for (PersistentModel* record : std::exchange(m_removed, {})) {
        record->m_lifecycle = PersistentModel::Lifecycle::persisted;
    }
    // Reverting signals `changed`, and a slot may write again: work on a detached list.
    const std::vector<PersistentModel*> changed = std::exchange(m_changed, {});
    // The flags are cleared in a pass of their own, before any revert. If a slot edits a record
    // while the second loop runs, recordDidChange() then lists it in the new m_changed; with the
    // flag still set that edit would be passed over and not saved.
    for (PersistentModel* record : changed) {
        record->m_trackedAsChanged = false;
    }
    for (PersistentModel* record : changed) {
        record->revertToSaved();
    }
    for (PersistentModel* record : dropped) {
        Q_EMIT unsavedInsertionDropped(record);
    }
}

// Looks the entity up by name in the store's own schema. The fetching, counting and deleting
// methods call it first, so an unknown entity gives invalidRequest instead of an SQL error about a
// missing table.
ModelResult<const EntitySchema*> ModelContext::storedEntity(const EntitySchema& entity) const {
    const EntitySchema* stored = m_store.schema().entity(entity.name());
    if (stored == nullptr) {
        return invalidRequest(QStringLiteral("The store holds no entity \"%1\"").arg(entity.name()));
    }
    return stored;
}

// Expects save()'s transaction to be open. The new id goes into `rowId` and not into the record,
// since the transaction may still fail. `prepared` belongs to the caller and carries the
// statements from one record to the next.
ModelResult<void> ModelContext::writeInsert(PersistentModel* record, qint64& rowId,
                                            std::map<QString, SqliteStatement>& prepared) {
    const EntitySchema& entity = record->entitySchema();
    auto found = prepared.find(entity.name());
    if (found == prepared.end()) {
        // Prepared once per entity and save: a large import inserts tens of thousands of rows.
        if (auto stored = storedEntity(entity); !stored) {
            return stored.error();
        }
        QStringList columns;
        QStringList placeholders;
        for (const FieldDescription& field : entity.fields()) {
            columns.push_back(quoted(field.name));
            placeholders.push_back(QStringLiteral("?"));
        }
        auto statement = m_store.database().prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                        .arg(quoted(entity.name()), columns.join(QStringLiteral(", ")),
                                                             placeholders.join(QStringLiteral(", "))));
        if (!statement) {
            return statement.error();
        }
        found = prepared.emplace(entity.name(), std::move(statement.value())).first;
    }
    SqliteStatement& statement = found->second;
    // The statement may have been run for the previous record, and SQLite refuses to bind
    // parameters to a statement that has been stepped and not reset.
    statement.reset();
    for (int i = 0; i < entity.fieldCount(); ++i) {
        // SQL parameters count from 1 and fields from 0, so field 0 goes to parameter 1. Every
        // field is bound anew, which leaves no value of the previous record behind.
        statement.bindField(i + 1, entity.field(i).type, record->fieldValue(i));
    }
    if (statement.step() == SqliteStatement::StepResult::failed) {
        return m_store.database().errorFor(statement, ModelError::Kind::storeFailure);
    }
    // Has to be read before the next insertion on this connection, which replaces it.
    rowId = m_store.database().lastInsertRowId();
    return {};
}

// Writes just the fields that differ from the saved values, so columns this context did not edit
// keep what another writer may have put there. At least one field must differ, or the SET list
// would be empty; save() passes on only records that report changes.
ModelResult<void> ModelContext::writeUpdate(PersistentModel* record) {
    const EntitySchema& entity = record->entitySchema();
    QStringList assignments;
    std::vector<int> fields;
    for (int i = 0; i < entity.fieldCount(); ++i) {
        if (record->differsFromSaved(i)) {
            assignments.push_back(quoted(entity.field(i).name) + QStringLiteral(" = ?"));
            fields.push_back(i);
        }
    }
    auto statement =
        m_store.database().prepare(QStringLiteral("UPDATE %1 SET %2 WHERE \"Z_PK\" = ?")
                                       .arg(quoted(entity.name()), assignments.join(QStringLiteral(", "))));
    if (!statement) {
        return statement.error();
    }
    int parameter = 1;
    // Follows the order in which the assignments were collected. If fields 1 and 4 differ, they
    // take parameters 1 and 2, and the row id takes 3.
    for (const int field : fields) {
        statement.value().bindField(parameter++, entity.field(field).type, record->fieldValue(field));
    }
    statement.value().bindInteger(parameter, record->m_persistentId.value_or(-1));
    if (statement.value().step() == SqliteStatement::StepResult::failed) {
        return m_store.database().errorFor(statement.value(), ModelError::Kind::storeFailure);
    }
    if (m_store.database().changes() == 0) {
        // Deleted behind this context's back; the edit has nowhere to go, which is not worth failing the save.
        qCWarning(lcModelContext) << "Row" << record->m_persistentId.value_or(-1) << "of" << entity.name()
                                  << "no longer exists; its edit was dropped";
    }
    return {};
}

// Does not look at how many rows were deleted: when the row is gone already, the removal has what
// it wanted and counts as done.
ModelResult<void> ModelContext::writeRemoval(PersistentModel* record) {
    const EntitySchema& entity = record->entitySchema();
    auto statement =
        m_store.database().prepare(QStringLiteral("DELETE FROM %1 WHERE \"Z_PK\" = ?").arg(quoted(entity.name())));
    if (!statement) {
        return statement.error();
    }
    statement.value().bindInteger(1, record->m_persistentId.value_or(-1));
    if (statement.value().step() == SqliteStatement::StepResult::failed) {
        return m_store.database().errorFor(statement.value(), ModelError::Kind::storeFailure);
    }
    return {};
}

// Writes all pending work or none of it. The records and lists are touched only after the commit,
// so after a failure the same work is still pending and save() can be called again. With nothing
// to write it succeeds without a transaction and without a signal.
ModelResult<void> ModelContext::save() {
    Q_ASSERT(QThread::currentThread() == thread());
    std::vector<PersistentModel*> updated;
    for (PersistentModel* record : m_changed) {
        if (record->m_lifecycle == PersistentModel::Lifecycle::persisted && record->hasChanges()) {
            updated.push_back(record);
        }
    }
    if (m_inserted.empty() && m_removed.empty() && updated.empty()) {
        return {};
    }

    SqliteDatabase& db = m_store.database();
    // IMMEDIATE takes the write lock at the start, so a store locked by another writer shows up
    // here, before any row is written, and not halfway through.
    if (auto begin = db.execute(QStringLiteral("BEGIN IMMEDIATE")); !begin) {
        qCWarning(lcModelContext) << "Save could not start, SQLite code" << begin.error().sqliteCode;
        Q_EMIT saveFailed();
        return begin;
    }
    // Row ids are handed to the records only once the commit succeeded, so a failed save leaves every
    // record exactly as it was before.
    std::vector<qint64> insertedIds(m_inserted.size(), -1);
    // Running the writes in a lambda gives every failure, that of COMMIT included, one way out to
    // the rollback below. The prepared insertions live inside it and are gone before ROLLBACK
    // runs.
    auto written = [&]() -> ModelResult<void> {
        std::map<QString, SqliteStatement> inserts;
        for (std::size_t i = 0; i < m_inserted.size(); ++i) {
            if (auto result = writeInsert(m_inserted[i], insertedIds[i], inserts); !result) {
                return result;
            }
        }
        for (PersistentModel* record : updated) {
            if (auto result = writeUpdate(record); !result) {
                return result;
            }
        }
        for (PersistentModel* record : m_removed) {
            if (auto result = writeRemoval(record); !result) {
                return result;
            }
        }
        return db.execute(QStringLiteral("COMMIT"));
    }();
    if (!written) {
        // After some errors, such as a full disk, SQLite may have rolled back by itself, and a
        // second ROLLBACK would fail; after others the transaction is still open and would block
        // the next BEGIN.
        if (db.inTransaction()) {
            db.execute(QStringLiteral("ROLLBACK"));
        }
        qCWarning(lcModelContext) << "Save failed and was rolled back, SQLite code" << written.error().sqliteCode << "-"
                                  << m_inserted.size() << "insertions," << updated.size() << "edits,"
                                  << m_removed.size() << "removals kept unsaved";
        Q_EMIT saveFailed();
        return written;
    }

    ModelChanges changes;
    QSet<QString> entityNames;
    // The commit has succeeded, so the objects now follow the file. insertedIds[i] belongs to
    // m_inserted[i], which holds because the list has not changed since the rows were written.
    // Entering the record in m_rows makes later fetches of this row return this object.
    for (std::size_t i = 0; i < m_inserted.size(); ++i) {
        PersistentModel* record = m_inserted[i];
        record->m_persistentId = insertedIds[i];
        record->m_lifecycle = PersistentModel::Lifecycle::persisted;
        record->markSaved();
        m_rows[record->entitySchema().name()].insert(insertedIds[i], record);
        entityNames.insert(record->entitySchema().name());
    }
    changes.inserted = std::exchange(m_inserted, {});
    // Goes through the whole list, not just `updated`: it also holds records that had nothing left
    // to write and records that were being removed, and their flags must be cleared with it.
    for (PersistentModel* record : m_changed) {
        record->m_trackedAsChanged = false;
    }
    m_changed.clear();
    for (PersistentModel* record : updated) {
        record->markSaved();
        entityNames.insert(record->entitySchema().name());
    }
    changes.updated = std::move(updated);
    // Left in m_rows, the removed object would be handed out again for any later row with the same
    // id.
    for (PersistentModel* record : m_removed) {
        record->m_lifecycle = PersistentModel::Lifecycle::removed;
        m_rows[record->entitySchema().name()].remove(record->m_persistentId.value_or(-1));
        entityNames.insert(record->entitySchema().name());
    }
    changes.removed = std::exchange(m_removed, {});
    changes.entityNames = QStringList(entityNames.begin(), entityNames.end());
    changes.entityNames.sort();

    qCDebug(lcModelContext) << "Saved" << changes.inserted.size() << "insertions," << changes.updated.size() << "edits,"
                            << changes.removed.size() << "removals";
    // Emitted last, with the pending lists empty and all states settled, so a slot may fetch, edit
    // or save again from here.
    Q_EMIT didSave(changes);
    return {};
}

// Appends the predicate to `out`, calling itself for operands. After an error `out` holds a
// half-written condition and must be thrown away, as whereClause() does.
ModelResult<void> ModelContext::translate(const EntitySchema& entity, const Predicate& predicate,
                                          SqlCondition& out) const {
    switch (predicate.kind()) {
    case Predicate::Kind::all:
        // A constant true, so that the callers can put WHERE in front of every condition.
        out.sql += QStringLiteral("1");
        return {};
    case Predicate::Kind::conjunction:
    case Predicate::Kind::disjunction: {
        const auto& operands = predicate.operands();
        // The brackets keep the nesting of the predicate, since AND binds tighter than OR in SQL:
        // (a or b) and c becomes "((a OR b) AND c)", where without them b and c would be joined
        // first.
        out.sql += QLatin1Char('(');
        for (std::size_t i = 0; i < operands.size(); ++i) {
            if (i > 0) {
                out.sql +=
                    predicate.kind() == Predicate::Kind::conjunction ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
            }
            if (auto result = translate(entity, operands[i], out); !result) {
                return result;
            }
        }
        out.sql += QLatin1Char(')');
        return {};
    }
    case Predicate::Kind::negation:
        // NOT of NULL is NULL again. For a row whose field is absent, neither "less than 5" nor
        // its negation matches; equal and notEqual do not have this gap, as IS gives true or
        // false.
        out.sql += QStringLiteral("(NOT ");
        if (auto result = translate(entity, predicate.operands().front(), out); !result) {
            return result;
        }
        out.sql += QLatin1Char(')');
        return {};
    case Predicate::Kind::comparison:
        break;
    }

    // The name is looked up before it gets near the SQL, and the text then uses the field's own
    // name from the schema. A name the entity does not have ends here.
    const int index = entity.fieldIndex(predicate.field());
    if (index < 0) {
        // The name is not echoed: it may have come from a user's search box.
        return invalidRequest(
            QStringLiteral("The predicate names a field that \"%1\" does not have").arg(entity.name()));
    }
    const FieldDescription& field = entity.field(index);
    const QString column = quoted(field.name);
    switch (predicate.comparison()) {
    case Predicate::Comparison::isNull:
        out.sql += column + QStringLiteral(" IS NULL");
        return {};
    case Predicate::Comparison::isNotNull:
        out.sql += column + QStringLiteral(" IS NOT NULL");
        return {};
    case Predicate::Comparison::containsCaseInsensitive:
        if (field.type != FieldType::text || predicate.value().metaType().id() != QMetaType::QString) {
            return invalidRequest(
                QStringLiteral("\"contains\" needs a text field and a text, not field \"%1\"").arg(field.name));
        }
        // The index is only a shortcut. Without one, or when matchExpression() has no expression
        // for the text, the plain test below is run on the rows and decides in the same way.
        if (m_store.hasSubstringIndex(entity.name(), field.name)) {
            if (const std::optional<QString> match = SubstringIndex::matchExpression(predicate.value().toString())) {
                // The index finds the candidates, the exact test decides. The unary plus keeps SQLite from
                // reading the rows by the candidates' keys: a common word has thousands of candidates, which
                // would all be read and sorted for a page of 200, while walking the sort's own index stops
                // at the page's end (and a word found nowhere still costs only one pass over that index).
                const QString searchTable = quoted(StoreIndexes::substringTableName(entity.name(), field.name));
                out.sql +=
                    QStringLiteral("(+\"Z_PK\" IN (SELECT rowid FROM %1 WHERE %1 MATCH ?) AND ").arg(searchTable);
                out.parameters.emplace_back(FieldType::text, *match);
                out.sql += QStringLiteral("quelvox_contains(%1, ?))").arg(column);
                out.parameters.emplace_back(FieldType::text, predicate.value());
                return {};
            }
        }
        out.sql += QStringLiteral("quelvox_contains(%1, ?)").arg(column);
        out.parameters.emplace_back(FieldType::text, predicate.value());
        return {};
    case Predicate::Comparison::isIn: {
        const QVariantList values = predicate.value().toList();
        // No value can be in an empty list, so the condition is a constant false; its negation
        // matches every row.
        if (values.isEmpty()) {
            out.sql += QStringLiteral("0");
            return {};
        }
        QStringList placeholders;
        for (const QVariant& candidate : values) {
            const auto value = canonicalFieldValue(field.type, candidate);
            // Absent values are refused here, though a plain comparison accepts them. With a NULL
            // in the list, SQL answers NULL instead of false for a value that is not found, and a
            // negated isIn would then match nothing.
            if (!value || !value->isValid()) {
                return invalidRequest(QStringLiteral("A value of type %1 cannot be compared with field \"%2\"")
                                          .arg(QString::fromLatin1(candidate.metaType().name()), field.name));
            }
            placeholders.push_back(QStringLiteral("?"));
            out.parameters.emplace_back(field.type, *value);
        }
        out.sql += column + QStringLiteral(" IN (") + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
        return {};
    }
    default:
        break;
    }
    // Turns the value into the field's stored form, so that a UUID given as text is compared as a
    // UUID. An absent value is let through and asks, with equal, for rows without a value.
    const auto value = canonicalFieldValue(field.type, predicate.value());
    if (!value) {
        return invalidRequest(QStringLiteral("A value of type %1 cannot be compared with field \"%2\"")
                                  .arg(QString::fromLatin1(predicate.value().metaType().name()), field.name));
    }
    out.sql += column + QLatin1String(comparisonOperator(predicate.comparison()));
    out.parameters.emplace_back(field.type, *value);
    return {};
}

ModelResult<ModelContext::SqlCondition> ModelContext::whereClause(const EntitySchema& entity,
                                                                  const Predicate& predicate) const {
    SqlCondition condition;
    if (auto result = translate(entity, predicate, condition); !result) {
        return result.error();
    }
    return condition;
}

// Expects the column layout fetchRecords() asks for: Z_PK in column 0, then every field of the
// entity in order, so field i is read from column i + 1.
PersistentModel* ModelContext::materialize(const EntitySchema& entity, const SqliteStatement& row) {
    const qint64 rowId = row.integer(0);
    std::vector<QVariant> values;
    values.reserve(entity.fields().size());
    for (int i = 0; i < entity.fieldCount(); ++i) {
        values.push_back(row.field(i + 1, entity.field(i)));
    }
    auto& rows = m_rows[entity.name()];
    // A known row gives its existing object, even one marked for removal: until save() its row
    // still exists, and a fetch goes on returning it.
    if (PersistentModel* known = rows.value(rowId, nullptr)) {
        // Unsaved edits win; a record without them follows what another writer may have saved.
        if (!known->hasChanges() && known->m_lifecycle == PersistentModel::Lifecycle::persisted) {
            known->adoptSaved(std::move(values), true);
        }
        return known;
    }
    std::unique_ptr<PersistentModel> record = entity.makeBlank();
    if (!record) {
        // Without a factory there is no object to fill; fetchRecords() leaves the row out.
        return nullptr;
    }
    PersistentModel* raw = record.get();
    raw->adoptSaved(std::move(values), false);
    raw->m_context = this;
    raw->m_persistentId = rowId;
    raw->m_lifecycle = PersistentModel::Lifecycle::persisted;
    // m_owned is the owner, m_rows just a way to find the object. Both entries are needed, or the
    // next fetch of the row would build a second object with edits of its own.
    m_owned.push_back(std::move(record));
    rows.insert(rowId, raw);
    return raw;
}

// Builds and binds the query for both kinds of fetch; the caller chooses the columns and must read
// the results in that order. The statement is returned ready for its first step().
ModelResult<SqliteStatement> ModelContext::selectStatement(const EntitySchema& entity,
                                                           const FetchDescriptor& descriptor,
                                                           const QStringList& columns) {
    auto condition = whereClause(entity, descriptor.predicate);
    if (!condition) {
        return condition.error();
    }
    QStringList order;
    for (const SortDescriptor& sort : descriptor.sortBy) {
        if (entity.fieldIndex(sort.field) < 0) {
            return invalidRequest(
                QStringLiteral("A sort key names a field that \"%1\" does not have").arg(entity.name()));
        }
        order.push_back(quoted(sort.field) +
                        (sort.order == SortDescriptor::Order::descending ? QStringLiteral(" DESC") : QString()));
    }
    // Ends every sort with the row id, ascending, and is the whole order when no key is given. A
    // descending sort by "timestamp" becomes ORDER BY "timestamp" DESC, "Z_PK".
    order.push_back(QStringLiteral("\"Z_PK\""));
    QString where = condition.value().sql;
    if (descriptor.afterPersistentId) {
        // Save order is the only order in which "after a record" names a place.
        if (!descriptor.sortBy.empty()) {
            return invalidRequest(QStringLiteral("A fetch after a record cannot be sorted"));
        }
        where = QStringLiteral("(%1) AND \"Z_PK\" > ?").arg(where);
    }
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT ? OFFSET ?")
                            .arg(columns.join(QStringLiteral(", ")), quoted(entity.name()), where,
                                 order.join(QStringLiteral(", ")));
    auto statement = m_store.database().prepare(sql);
    if (!statement) {
        return statement.error();
    }
    // Parameters are bound in the order their "?" stand in the SQL. With two values in the
    // condition and a starting record, the values take 1 and 2, the record's id 3, the limit 4 and
    // the offset 5.
    int parameter = 1;
    for (const auto& [type, value] : condition.value().parameters) {
        statement.value().bindField(parameter++, type, value);
    }
    if (descriptor.afterPersistentId) {
        statement.value().bindInteger(parameter++, *descriptor.afterPersistentId);
    }
    // SQLite reads a negative LIMIT as no limit, which is what -1 is used for. A negative limit
    // from the caller is therefore raised to 0 and fetches nothing; passed on as it is, it would
    // fetch everything.
    statement.value().bindInteger(parameter++, descriptor.limit ? std::max<qint64>(*descriptor.limit, 0) : -1);
    statement.value().bindInteger(parameter, std::max<qint64>(descriptor.offset, 0));
    return statement;
}

// Each row goes through materialize(), so the result mixes objects known before with new ones. If
// a step fails, the whole fetch returns the error and no partial list, though the records made
// until then stay in the context.
ModelResult<std::vector<PersistentModel*>> ModelContext::fetchRecords(const EntitySchema& entity,
                                                                      const FetchDescriptor& descriptor) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (auto stored = storedEntity(entity); !stored) {
        return stored.error();
    }
    // The record type's own description, since it is the one that makes blank records of that type.
    const EntitySchema& schema = entity;
    // This order is what materialize() relies on: the row id first, then the fields as the entity
    // lists them.
    QStringList columns{QStringLiteral("\"Z_PK\"")};
    for (const FieldDescription& field : schema.fields()) {
        columns.push_back(quoted(field.name));
    }
    auto statement = selectStatement(schema, descriptor, columns);
    if (!statement) {
        return statement.error();
    }
    std::vector<PersistentModel*> records;
    while (true) {
        const auto step = statement.value().step();
        if (step == SqliteStatement::StepResult::done) {
            break;
        }
        if (step == SqliteStatement::StepResult::failed) {
            qCWarning(lcModelContext) << "Fetch of" << schema.name() << "failed, SQLite code"
                                      << statement.value().errorCode();
            return m_store.database().errorFor(statement.value(), ModelError::Kind::storeFailure);
        }
        if (PersistentModel* record = materialize(schema, statement.value())) {
            records.push_back(record);
        }
    }
    return records;
}

// Reads bare values without making records, so nothing is added to m_owned or m_rows and a long
// read does not grow the context. The values are those in the store: an unsaved edit of a record
// does not show in them. Each row lists its values in the order of `fields`.
ModelResult<std::vector<QVariantList>> ModelContext::fetchFieldValues(const EntitySchema& entity,
                                                                      const FetchDescriptor& descriptor,
                                                                      const QStringList& fields) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (auto stored = storedEntity(entity); !stored) {
        return stored.error();
    }
    QStringList columns;
    std::vector<int> indexes;
    for (const QString& name : fields) {
        const int index = entity.fieldIndex(name);
        if (index < 0) {
            return invalidRequest(QStringLiteral("A requested field is not a field of \"%1\"").arg(entity.name()));
        }
        columns.push_back(quoted(name));
        indexes.push_back(index);
    }
    if (columns.isEmpty()) {
        return invalidRequest(QStringLiteral("A fetch of values names no field"));
    }
    auto statement = selectStatement(entity, descriptor, columns);
    if (!statement) {
        return statement.error();
    }
    std::vector<QVariantList> rows;
    while (true) {
        const auto step = statement.value().step();
        if (step == SqliteStatement::StepResult::done) {
            break;
        }
        if (step == SqliteStatement::StepResult::failed) {
            qCWarning(lcModelContext) << "Fetch of values of" << entity.name() << "failed, SQLite code"
                                      << statement.value().errorCode();
            return m_store.database().errorFor(statement.value(), ModelError::Kind::storeFailure);
        }
        QVariantList values;
        values.reserve(static_cast<qsizetype>(indexes.size()));
        // `column` is the place in the result, indexes[column] the field that stands there. For an
        // entity with fields a, b, c and a request for c, a, `indexes` is 2, 0, so column 0 is
        // read as field 2.
        for (std::size_t column = 0; column < indexes.size(); ++column) {
            values.push_back(statement.value().field(static_cast<int>(column), entity.field(indexes[column])));
        }
        rows.push_back(std::move(values));
    }
    return rows;
}

// Deletes at once in a transaction of its own, without waiting for save(); other pending work
// stays pending. The condition is tested against the saved rows, so records not yet inserted are
// not touched, and a record with an unsaved edit is judged by its old values. Failures are told by
// the result alone, without saveFailed().
ModelResult<qint64> ModelContext::deleteRecords(const EntitySchema& entity, const Predicate& predicate) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (auto stored = storedEntity(entity); !stored) {
        return stored.error();
    }
    auto condition = whereClause(entity, predicate);
    if (!condition) {
        return condition.error();
    }
    // The same condition is used in two statements, and each statement has its own bindings.
    const auto bindAll = [&condition](SqliteStatement& statement) {
        int parameter = 1;
        for (const auto& [type, value] : condition.value().parameters) {
            statement.bindField(parameter++, type, value);
        }
    };

    SqliteDatabase& db = m_store.database();
    if (auto begin = db.execute(QStringLiteral("BEGIN IMMEDIATE")); !begin) {
        return begin.error();
    }
    // The keys are read inside the same transaction as the deletion, so they are exactly the rows it removes.
    std::vector<qint64> rowIds;
    qint64 deleted = 0;
    auto written = [&]() -> ModelResult<void> {
        auto keys = db.prepare(
            QStringLiteral("SELECT \"Z_PK\" FROM %1 WHERE %2").arg(quoted(entity.name()), condition.value().sql));
        if (!keys) {
            return keys.error();
        }
        bindAll(keys.value());
        while (true) {
            const auto step = keys.value().step();
            if (step == SqliteStatement::StepResult::done) {
                break;
            }
            if (step == SqliteStatement::StepResult::failed) {
                return db.errorFor(keys.value(), ModelError::Kind::storeFailure);
            }
            rowIds.push_back(keys.value().integer(0));
        }
        auto removal =
            db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(entity.name()), condition.value().sql));
        if (!removal) {
            return removal.error();
        }
        bindAll(removal.value());
        if (removal.value().step() == SqliteStatement::StepResult::failed) {
            return db.errorFor(removal.value(), ModelError::Kind::storeFailure);
        }
        deleted = db.changes();
        return db.execute(QStringLiteral("COMMIT"));
    }();
    if (!written) {
        if (db.inTransaction()) {
            db.execute(QStringLiteral("ROLLBACK"));
        }
        qCWarning(lcModelContext) << "Deletion of matching" << entity.name()
                                  << "rows failed and was rolled back, SQLite code" << written.error().sqliteCode;
        return written.error();
    }
    // Nothing matched, so no didSave() is sent and lists have no reason to fetch again.
    if (deleted == 0) {
        return qint64{0};
    }

    ModelChanges changes;
    changes.entityNames = QStringList{entity.name()};
    auto& rows = m_rows[entity.name()];
    // Must be worked out before the loop below takes the ids out of `rows`, after which each of
    // them would look unknown. If rows 4, 7 and 9 go and only 4 and 9 have objects, the flag is
    // set and `removed` lists those two.
    changes.unlistedRemovals =
        std::any_of(rowIds.begin(), rowIds.end(), [&rows](qint64 id) { return !rows.contains(id); });
    for (const qint64 rowId : rowIds) {
        PersistentModel* record = rows.take(rowId);
        if (record == nullptr) {
            continue;
        }
        // A pending edit or removal of the record would otherwise be written by the next save() to
        // a row that is gone. m_inserted needs no such search, as its records have no row yet.
        erase(m_changed, record);
        erase(m_removed, record);
        record->m_trackedAsChanged = false;
        record->m_lifecycle = PersistentModel::Lifecycle::removed;
        changes.removed.push_back(record);
    }
    qCDebug(lcModelContext) << "Deleted" << deleted << "matching rows of" << entity.name();
    Q_EMIT didSave(changes);
    return deleted;
}

// Tells listeners that rows of the entity were written by some other way than this context. The
// message names the entity and lists no records; objects already held take the new values when a
// later fetch comes across them, unless they have unsaved edits.
void ModelContext::noteSavedElsewhere(const EntitySchema& entity) {
    Q_ASSERT(QThread::currentThread() == thread());
    ModelChanges changes;
    changes.entityNames = QStringList{entity.name()};
    Q_EMIT didSave(changes);
}

// Counts rows in the store: records waiting to be inserted are not in the number, records waiting
// to be removed still are.
ModelResult<qint64> ModelContext::countRecords(const EntitySchema& entity, const Predicate& predicate) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (auto stored = storedEntity(entity); !stored) {
        return stored.error();
    }
    auto condition = whereClause(entity, predicate);
    if (!condition) {
        return condition.error();
    }
    auto statement = m_store.database().prepare(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(quoted(entity.name()), condition.value().sql));
    if (!statement) {
        return statement.error();
    }
    int parameter = 1;
    for (const auto& [type, value] : condition.value().parameters) {
        statement.value().bindField(parameter++, type, value);
    }
    // COUNT(*) gives exactly one row even when nothing matches, so any other outcome of the step
    // is an error and not a count of 0.
    if (statement.value().step() != SqliteStatement::StepResult::row) {
        return m_store.database().errorFor(statement.value(), ModelError::Kind::storeFailure);
    }
    return statement.value().integer(0);
}
