#pragma once

#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

#include <QtGlobal>

#include <optional>
#include <vector>

// What to fetch: which records, in which order, and how many. Rows that tie on every sort key come
// in the order they were first saved, so pages of a list never shuffle between fetches.
//   {.predicate = Predicate::equal("transcriptionStatus", "complete"),
//    .sortBy = {{"timestamp", SortDescriptor::Order::descending}}, .limit = 50}
struct FetchDescriptor {
    Predicate predicate = {};
    std::vector<SortDescriptor> sortBy = {};
    std::optional<qint64> limit = std::nullopt;
    qint64 offset = 0;
    // Without sort keys only: the records saved after the one with this persistent id. A long read in
    // pieces goes on from its last record instead of stepping over all it has read (as an offset does,
    // ever more slowly).
    std::optional<qint64> afterPersistentId = std::nullopt;
};
