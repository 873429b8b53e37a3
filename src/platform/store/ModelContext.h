#pragma once

#include "platform/store/FetchDescriptor.h"
#include "platform/store/ModelChanges.h"
#include "platform/store/ModelResult.h"
#include "platform/store/PersistentModel.h"
#include "platform/store/Predicate.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <memory>
#include <type_traits>
#include <vector>

class EntitySchema;
class ModelStore;
class SqliteStatement;

// A unit of work on one store, used on the main thread only. The context owns every record it has
// handed out or been given, for as long as the context lives: pointers stay valid after a record is
// removed, and each stored row is one object (fetching it again returns the same pointer, with any
// unsaved edits still on it).
//
// Fetches and counts read the saved store: records inserted but not saved yet are not returned, and
// removed ones are returned until the save that deletes them. Predicates, sorting and limits apply to
// the saved values, while the objects returned carry the values callers gave them since.
//
// save() writes every insertion, edit and removal in one transaction. When it fails nothing of it is
// in the store, every record keeps its unsaved state, and the same save can be tried again.
class ModelContext : public QObject {
    Q_OBJECT

public:
    explicit ModelContext(ModelStore& store, QObject* parent = nullptr);
    ~ModelContext() override;

    ModelStore& store() const { return m_store; }

    // Takes ownership; the record is written by the next save. Returns the record. A record of an
    // entity the store was not opened with makes saves fail until rollback() drops it.
    template <typename Record>
    Record* insert(std::unique_ptr<Record> record) {
        static_assert(std::is_base_of_v<PersistentModel, Record>);
        Record* raw = record.get();
        insertRecord(std::unique_ptr<PersistentModel>(std::move(record)));
        return raw;
    }
    // Deletes the record's row at the next save (an unsaved record is simply dropped).
    void remove(PersistentModel* record);

    bool hasChanges() const;
    // The records of `entity` whose values are not in the store yet: inserted ones and saved ones edited
    // since (a failed save leaves them so), not the ones pending removal.
    std::vector<PersistentModel*> unsavedRecords(const EntitySchema& entity) const;
    ModelResult<void> save();
    // Drops everything unsaved: edits revert to the saved values, pending removals are cancelled and
    // unsaved insertions are dropped.
    void rollback();

    template <typename Record>
    ModelResult<std::vector<Record*>> fetch(const FetchDescriptor& descriptor = {}) {
        auto records = fetchRecords(Record::schema(), descriptor);
        if (!records) {
            return records.error();
        }
        std::vector<Record*> typed;
        typed.reserve(records.value().size());
        for (PersistentModel* record : records.value()) {
            typed.push_back(static_cast<Record*>(record));
        }
        return typed;
    }

    template <typename Record>
    ModelResult<qint64> count(const Predicate& predicate = {}) {
        return countRecords(Record::schema(), predicate);
    }

    // The chosen fields of each matching saved row, as plain values in the fields' in-memory forms (an
    // absent optional field is an invalid QVariant), one list per row in `fields` order. Nothing is
    // materialised or kept: long lists can be read without the context holding a record per row.
    // Like fetch(), it reads the saved store, so unsaved edits are not seen.
    template <typename Record>
    ModelResult<std::vector<QVariantList>> fetchValues(const FetchDescriptor& descriptor, const QStringList& fields) {
        return fetchFieldValues(Record::schema(), descriptor, fields);
    }

    // Deletes every saved row that `predicate` matches, in one transaction of its own and without
    // materialising them. Records of those rows that the context holds end up deleted, as after
    // remove() and save(), unsaved edits and all; every other pending change stays pending. didSave
    // reports the entity with those held records as removed. Answers how many rows went.
    template <typename Record>
    ModelResult<qint64> deleteMatching(const Predicate& predicate) {
        return deleteRecords(Record::schema(), predicate);
    }

    // Rows of `entity` were written to the store's file through another connection (a large write on a
    // worker): didSave names the entity with no records listed, so that what shows it reads it again.
    void noteSavedElsewhere(const EntitySchema& entity);

    ModelResult<std::vector<PersistentModel*>> fetchRecords(const EntitySchema& entity,
                                                            const FetchDescriptor& descriptor);
    ModelResult<qint64> countRecords(const EntitySchema& entity, const Predicate& predicate);
    ModelResult<std::vector<QVariantList>> fetchFieldValues(const EntitySchema& entity,
                                                            const FetchDescriptor& descriptor,
                                                            const QStringList& fields);
    ModelResult<qint64> deleteRecords(const EntitySchema& entity, const Predicate& predicate);

Q_SIGNALS:
    // After each save that wrote something; never after a failed one.
    void didSave(const ModelChanges& changes);
    // After a save that failed: everything it held stays unsaved (unsavedRecords()), for what shows the
    // records to show the values they hold.
    void saveFailed();
    // A record inserted but never saved was dropped (removed, or by rollback()): what showed it while it
    // waited for a save lets it go. The record is still valid while the signal runs.
    void unsavedInsertionDropped(PersistentModel* record);

private:
    friend class PersistentModel;

    struct SqlCondition;

    PersistentModel* insertRecord(std::unique_ptr<PersistentModel> record);
    void recordDidChange(PersistentModel* record);
    bool ownsRecord(const PersistentModel* record) const;

    // The store's description of the entity, or an error when the store does not hold it.
    ModelResult<const EntitySchema*> storedEntity(const EntitySchema& entity) const;
    ModelResult<SqlCondition> whereClause(const EntitySchema& entity, const Predicate& predicate) const;
    // "SELECT <columns> FROM <entity> WHERE … ORDER BY … LIMIT ? OFFSET ?" with every parameter bound.
    ModelResult<SqliteStatement> selectStatement(const EntitySchema& entity, const FetchDescriptor& descriptor,
                                                 const QStringList& columns);
    ModelResult<void> translate(const EntitySchema& entity, const Predicate& predicate, SqlCondition& out) const;

    ModelResult<void> writeInsert(PersistentModel* record, qint64& rowId, std::map<QString, SqliteStatement>& prepared);
    ModelResult<void> writeUpdate(PersistentModel* record);
    ModelResult<void> writeRemoval(PersistentModel* record);
    PersistentModel* materialize(const EntitySchema& entity, const SqliteStatement& row);

    ModelStore& m_store;
    std::vector<std::unique_ptr<PersistentModel>> m_owned;
    QHash<QString, QHash<qint64, PersistentModel*>> m_rows;  // entity name -> Z_PK -> the row's one object
    std::vector<PersistentModel*> m_inserted;                // in insertion order, which becomes Z_PK order
    std::vector<PersistentModel*> m_changed;                 // saved records written since their last save
    std::vector<PersistentModel*> m_removed;                 // saved records to delete
};
