#pragma once

#include "ui/dashboard/stats/ChartTimeEntry.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <optional>
#include <vector>

class ModelContext;

// The seven-day chart's data from the history: per calendar day, today and the six before it, the
// minutes recorded and the minutes saved against typing the same words. Read from the stored complete
// entries each time, so deleting entries changes it and resetting the lifetime counters does not.
namespace DailyActivity {

inline constexpr int kDays = 7;

// What the chart takes of one complete entry.
struct Entry {
    QDateTime timestamp;
    double duration = 0.0;  // seconds
    qint64 words = 0;
};

// The first moment of the window that ends with `today`: the start of the sixth calendar day before it.
QDateTime windowStart(const QDate& today, const QTimeZone& zone);

// The complete entries stamped at or after `from`, without reading anything else of them; none when the
// store cannot be read.
std::optional<std::vector<Entry>> completeEntriesSince(ModelContext& context, const QDateTime& from);

// 14 points, oldest day first, each day's "Voice time" before its "Time saved"; a day without entries
// has two points of 0. Entries outside the window (also those stamped after today) count nowhere. The
// time saved is held at 0 per day, so a slow day takes nothing from another.
std::vector<ChartTimeEntry> dailyTimeData(const std::vector<Entry>& entries, const QDate& today, const QTimeZone& zone);

// Whether any point has more than 0 minutes.
bool hasData(const std::vector<ChartTimeEntry>& data);

}  // namespace DailyActivity
