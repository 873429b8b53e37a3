#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class PersistentModel;

// What one successful save wrote, for lists that refetch. Removed records stay valid objects (their
// context keeps them) but no longer belong to any fetch result.
struct ModelChanges {
    QStringList entityNames;  // sorted, each once
    std::vector<PersistentModel*> inserted;
    std::vector<PersistentModel*> updated;
    std::vector<PersistentModel*> removed;
    // Rows were deleted that no record of the context stood for (a deletion by condition), so `removed`
    // does not list them all: a list that shows rows of the entity has to look again which still exist.
    bool unlistedRemovals = false;

    bool touches(const QString& entityName) const { return entityNames.contains(entityName); }
};
