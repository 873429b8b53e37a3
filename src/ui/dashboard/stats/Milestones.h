#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

// The transcription counts the dashboard celebrates once each.
namespace Milestones {

inline constexpr std::array<qint64, 7> kCounts = {1, 10, 50, 100, 250, 500, 1000};

// The milestone to celebrate at `count`: the highest one reached, unless it, or one above it, was
// celebrated already. Several passed at once celebrate only the highest.
std::optional<qint64> toCelebrate(qint64 count, qint64 lastCelebrated);

}  // namespace Milestones
