#pragma once

#include "platform/store/FieldDescription.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class PersistentModel;

// One record type as the store sees it: the entity (table) name, its fields in declaration order
// (table columns in that order, after the hidden Z_PK) and how to make a blank record that a fetched
// row is poured into. Record types publish it themselves, so the store never depends on them.
class EntitySchema {
public:
    using BlankFactory = std::function<std::unique_ptr<PersistentModel>()>;

    EntitySchema(QString name, std::vector<FieldDescription> fields, BlankFactory makeBlank);

    const QString& name() const { return m_name; }
    const std::vector<FieldDescription>& fields() const { return m_fields; }
    // -1 when the entity has no such field.
    int fieldIndex(const QString& fieldName) const;
    const FieldDescription& field(int index) const;
    int fieldCount() const;

    std::unique_ptr<PersistentModel> makeBlank() const;

    // Why the description cannot be turned into a table, or an empty text. Names become SQL
    // identifiers, so only letters, digits and '_' are accepted and the store's own names are reserved.
    QString validationError() const;

private:
    QString m_name;
    std::vector<FieldDescription> m_fields;
    BlankFactory m_makeBlank;
};
