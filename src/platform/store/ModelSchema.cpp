/*
 * Keeps the entity descriptions by value and finds them by exact name.
 */
#include "platform/store/ModelSchema.h"

ModelSchema::ModelSchema(QVersionNumber version, std::vector<EntitySchema> entities)
    : m_version(std::move(version)), m_entities(std::move(entities)) {}

// The pointer aims into m_entities and dies with it.
const EntitySchema* ModelSchema::entity(const QString& name) const {
    for (const EntitySchema& candidate : m_entities) {
        if (candidate.name() == name) {
            return &candidate;
        }
    }
    return nullptr;
}
