#pragma once

#include "platform/store/EntitySchema.h"

#include <QVersionNumber>

#include <vector>

// Everything a store holds: the record types and the schema version recorded in the file. A file
// whose recorded major version differs is refused rather than read with the wrong layout.
class ModelSchema {
public:
    ModelSchema(QVersionNumber version, std::vector<EntitySchema> entities);

    const QVersionNumber& version() const { return m_version; }
    const std::vector<EntitySchema>& entities() const { return m_entities; }
    // Null when the schema has no entity of that name.
    const EntitySchema* entity(const QString& name) const;

private:
    QVersionNumber m_version;
    std::vector<EntitySchema> m_entities;
};
