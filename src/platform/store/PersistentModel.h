#pragma once

#include "platform/store/EntitySchema.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <optional>
#include <vector>

class ModelContext;

// Base of every stored record type. It holds the values of its entity's fields in declaration order,
// remembers the values last saved, and tells observers about every write, so a widget that shows a
// record refreshes when the pipeline fills it in.
//
// Records are compared by identity: within one context each stored row is exactly one object, so two
// pointers to the same row are equal and nothing else is, whatever the fields say.
//
// Subclasses give typed getters and setters over the protected accessors; a write of the value the
// field already holds changes nothing and signals nothing.
class PersistentModel : public QObject {
    Q_OBJECT

public:
    ~PersistentModel() override;

    const EntitySchema& entitySchema() const { return *m_entity; }
    // The context that owns the record; null until it is inserted into one.
    ModelContext* modelContext() const { return m_context; }
    // The row's key in the store, once the record has been saved.
    std::optional<qint64> persistentId() const { return m_persistentId; }
    // Fields differ from what was last saved, or the record was never saved.
    bool hasChanges() const;
    // Removed from its context: pending until the next save, and for good after it.
    bool isDeleted() const;

    QVariant fieldValue(int index) const;
    QVariant fieldValue(const QString& fieldName) const;

Q_SIGNALS:
    // After any field of the record took a new value (a write, a rollback, or a refetch of a row
    // that another writer changed).
    void changed();
    void fieldChanged(int index);

protected:
    explicit PersistentModel(const EntitySchema& entity);

    // `value` must fit the field's type (an invalid QVariant only for optional fields); anything else
    // is a programming error, refused with a warning and leaving the record as it was.
    void setFieldValue(int index, const QVariant& value);

    QUuid uuidField(int index) const;
    QString textField(int index) const;
    std::optional<QString> optionalTextField(int index) const;
    QDateTime dateField(int index) const;
    double realField(int index) const;
    std::optional<double> optionalRealField(int index) const;
    qint64 integerField(int index) const;
    bool boolField(int index) const;

private:
    friend class ModelContext;

    // The field's value where it is kept; an invalid one for an index the entity has not.
    const QVariant& valueAt(int index) const;

    enum class Lifecycle { transient, pendingInsert, persisted, pendingRemoval, removed };

    bool differsFromSaved(int index) const;
    // Adopts stored values without marking anything unsaved; signals fields whose value changed.
    void adoptSaved(std::vector<QVariant> values, bool signal);
    void markSaved();
    void revertToSaved();

    const EntitySchema* m_entity;
    std::vector<QVariant> m_values;
    std::vector<QVariant> m_savedValues;  // as last read or written; empty until the first save
    ModelContext* m_context = nullptr;
    std::optional<qint64> m_persistentId;
    Lifecycle m_lifecycle = Lifecycle::transient;
    bool m_trackedAsChanged = false;  // already on the context's list of records to update
};
