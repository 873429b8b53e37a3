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
};
