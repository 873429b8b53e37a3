#include "ui/dashboard/stats/Milestones.h"

namespace Milestones {

std::optional<qint64> toCelebrate(qint64 count, qint64 lastCelebrated) {
    for (auto milestone = kCounts.rbegin(); milestone != kCounts.rend(); ++milestone) {
        if (*milestone <= count) {
            return lastCelebrated >= *milestone ? std::nullopt : std::optional<qint64>(*milestone);
        }
    }
    return std::nullopt;
}

}  // namespace Milestones
