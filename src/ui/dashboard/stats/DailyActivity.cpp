/*
 * Gathers the recent complete dictations and turns them into chart points for a run of calendar
 * days that ends today. windowStart() gives the lower bound for completeEntriesSince(), whose
 * entries dailyTimeData() sorts into days; hasData() then tells whether the result has anything to
 * show. No state is kept between the calls, so the caller has to pass the same day and zone to
 * windowStart() and dailyTimeData() for the two windows to agree.
 */
#include "ui/dashboard/stats/DailyActivity.h"

#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "core/WordCount.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"
#include "ui/dashboard/stats/CalendarDay.h"
#include "ui/dashboard/stats/CumulativeStats.h"

#include <array>
#include <cmath>

QUELVOX_LOGGING_CATEGORY(lcDailyActivity, "DailyActivity")

namespace DailyActivity {

QDateTime windowStart(const QDate& today, const QTimeZone& zone) {
    // Today is one of the days, hence the minus 1: a seven-day window on a Friday starts on the
    // Saturday before.
    return today.addDays(-(kDays - 1)).startOfDay(zone);
}

std::optional<std::vector<Entry>> completeEntriesSince(ModelContext& context, const QDateTime& from) {
    FetchDescriptor descriptor;
    descriptor.predicate = Predicate::equal(QStringLiteral("transcriptionStatus"),
                                            transcriptionStatusText(TranscriptionStatus::complete)) &&
                           Predicate::compare(QStringLiteral("timestamp"), Predicate::Comparison::greaterOrEqual, from);
    auto rows = context.fetchValues<Transcription>(
        descriptor, {QStringLiteral("timestamp"), QStringLiteral("duration"), QStringLiteral("text")});
    // A failed read gives no value, whereas a week without dictations gives an empty list.
    if (!rows) {
        qCWarning(lcDailyActivity) << "cannot read the week's entries:" << rows.error().description;
        return std::nullopt;
    }
    std::vector<Entry> entries;
    entries.reserve(rows.value().size());
    for (const QVariantList& row : rows.value()) {
        // The positions follow the order of the column names in the fetch above; change them
        // together. Of the text only its word count is kept.
        entries.push_back({row.value(0).toDateTime(), row.value(1).toDouble(), WordCount::of(row.value(2).toString())});
    }
    return entries;
}

std::vector<ChartTimeEntry> dailyTimeData(const std::vector<Entry>& entries, const QDate& today,
                                          const QTimeZone& zone) {
    const QDate first = today.addDays(-(kDays - 1));
    const QDateTime from = first.startOfDay(zone);
    std::array<double, kDays> voiceSeconds{};
    std::array<qint64, kDays> words{};
    for (const Entry& entry : entries) {
        if (!entry.timestamp.isValid() || entry.timestamp < from) {
            continue;
        }
        // 0 is the oldest day of the window and kDays - 1 is today, which makes the offset the
        // index into both arrays.
        const qint64 offset = first.daysTo(CalendarDay::of(entry.timestamp, zone));
        if (offset < 0 || offset >= kDays) {
            continue;  // stamped after today: the clock ran ahead when it was made
        }
        const auto day = static_cast<std::size_t>(offset);
        // An unusable duration adds no voice time, but the entry's words still count below.
        if (std::isfinite(entry.duration) && entry.duration > 0) {
            voiceSeconds[day] += entry.duration;
        }
        words[day] += entry.words;
    }
    std::vector<ChartTimeEntry> data;
    data.reserve(2 * kDays);
    for (int offset = 0; offset < kDays; ++offset) {
        const auto day = static_cast<std::size_t>(offset);
        // Worked out for the day as a whole: 70 words in 30 seconds save 120 − 30 = 90 seconds, or
        // 1.5 minutes, while 35 words in 90 seconds would give −30 and show as 0.
        const double saved = CumulativeStats::typingSeconds(words[day]) - voiceSeconds[day];
        const QDate date = first.addDays(offset);
        data.push_back({date, ChartTimeEntry::voiceTime, voiceSeconds[day] / 60.0});
        data.push_back({date, ChartTimeEntry::timeSaved, saved > 0 ? saved / 60.0 : 0.0});
    }
    return data;
}

// dailyTimeData() returns two points for each day even without entries, so an empty chart shows by
// its minutes, not by the length of the list.
bool hasData(const std::vector<ChartTimeEntry>& data) {
    for (const ChartTimeEntry& point : data) {
        if (point.minutes > 0) {
            return true;
        }
    }
    return false;
}

}  // namespace DailyActivity
