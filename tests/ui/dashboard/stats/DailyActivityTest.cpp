/*
 * Checks how dictation entries become seven days of spoken and saved minutes, and how those
 * entries are read from the store. The chart tests build their entries by hand and pass the day
 * and the zone as arguments, so their results do not depend on the date or place of the run. The
 * store test saves records in a temporary folder and reads them back from the moment that
 * windowStart gives. Days are calendar days of the given zone throughout, which is why several
 * cases sit on a clock change or one second from midnight.
 */
#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"
#include "ui/dashboard/stats/DailyActivity.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using DailyActivity::Entry;

QDateTime at(const QTimeZone& zone, QDate day, int hour, int minute = 0, int second = 0) {
    return QDateTime(day, QTime(hour, minute, second), zone);
}

// The minutes of one series, oldest day first.
std::vector<double> series(const std::vector<ChartTimeEntry>& data, const QString& category) {
    // Nothing is sorted here: the minutes keep the order of the data, so a comparison with a
    // literal list also checks the order of the days.
    std::vector<double> minutes;
    for (const ChartTimeEntry& point : data) {
        if (point.category == category) {
            minutes.push_back(point.minutes);
        }
    }
    return minutes;
}

}  // namespace

TEST(DailyActivity, SevenDaysOfTwoSeriesOldestFirst) {
    const QTimeZone utc = QTimeZone::utc();
    const QDate today(2026, 1, 15);
    // The 13th has two entries on purpose. The second alone would save 90 s, or 1.5 minutes, so
    // the expected 0 shows that the limit at zero applies to the day's sums and not to each entry.
    const std::vector<Entry> entries = {
        {at(utc, today, 8), 12.0, 0},                 // no words, 12 s: voice only
        {at(utc, today.addDays(-1), 20), 30.0, 70},   // 70 words typed in 120 s, said in 30 s
        {at(utc, today.addDays(-2), 10), 600.0, 35},  // slower than typing: nothing saved, not less
        {at(utc, today.addDays(-2), 11), 30.0, 70},
    };
    const std::vector<ChartTimeEntry> data = DailyActivity::dailyTimeData(entries, today, utc);

    ASSERT_EQ(data.size(), 14U);
    // Two points share each day: i = 0 and 1 give 0 - 6, the 9th, and i = 12 and 13 give 6 - 6,
    // today. The cast comes before the subtraction because an unsigned i / 2 - 6 would wrap
    // around.
    for (std::size_t i = 0; i < data.size(); ++i) {
        EXPECT_EQ(data[i].date, today.addDays(static_cast<qint64>(i / 2) - 6));
        EXPECT_EQ(data[i].category, i % 2 == 0 ? ChartTimeEntry::voiceTime : ChartTimeEntry::timeSaved);
    }
    EXPECT_EQ(series(data, ChartTimeEntry::voiceTime), (std::vector<double>{0, 0, 0, 0, 10.5, 0.5, 0.2}));
    // The 13th: 105 words are 180 s of typing against 630 s spoken, so 0 saved, and none taken from the 14th.
    EXPECT_EQ(series(data, ChartTimeEntry::timeSaved), (std::vector<double>{0, 0, 0, 0, 0, 1.5, 0}));
    EXPECT_TRUE(DailyActivity::hasData(data));

    // An entry of no length and no words still yields only zeros, so having entries is not enough
    // to count as data.
    const std::vector<Entry> silent = {{at(utc, today, 8), 0.0, 0}};
    EXPECT_FALSE(DailyActivity::hasData(DailyActivity::dailyTimeData(silent, today, utc)));
    EXPECT_FALSE(DailyActivity::hasData(DailyActivity::dailyTimeData({}, today, utc)));
}

// The window starts at the first moment of the sixth day before today, counted on the calendar: over a
// daylight-saving change that is not 6 × 24 hours before today's midnight.
TEST(DailyActivity, WindowStartsAtTheFirstMomentOfItsFirstDay) {
    struct Case {
        const char* zone;
        QDate today;
        QDateTime firstMoment;
    };
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone saoPaulo("America/Sao_Paulo");
    const QTimeZone kiritimati("Pacific/Kiritimati");
    const Case cases[] = {
        {"Europe/Berlin", {2026, 4, 2}, at(berlin, {2026, 3, 27}, 0)},          // 29 March between: 23 hours
        {"Europe/Berlin", {2026, 10, 28}, at(berlin, {2026, 10, 22}, 0)},       // 25 October between: 25 hours
        {"America/Sao_Paulo", {2018, 11, 10}, at(saoPaulo, {2018, 11, 4}, 1)},  // that day began at 01:00
        {"Pacific/Kiritimati", {2026, 1, 15}, at(kiritimati, {2026, 1, 9}, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const QTimeZone zone(c.zone);
        EXPECT_EQ(DailyActivity::windowStart(c.today, zone), c.firstMoment);
        // The second entry lies one second before the window. If it were let in, its 600 s would
        // add 10 minutes to the expected 1 of the first day.
        const std::vector<Entry> entries = {{c.firstMoment, 60.0, 0}, {c.firstMoment.addSecs(-1), 600.0, 0}};
        const std::vector<double> voice =
            series(DailyActivity::dailyTimeData(entries, c.today, zone), ChartTimeEntry::voiceTime);
        EXPECT_EQ(voice, (std::vector<double>{1, 0, 0, 0, 0, 0, 0}));
    }
}

TEST(DailyActivity, EntriesAfterTodayAreShownNowhere) {
    const QTimeZone utc = QTimeZone::utc();
    const QDate today(2026, 1, 15);
    // One second past midnight on the 16th, with 120 s that would show as 2 minutes if the entry
    // were put on today.
    const std::vector<Entry> entries = {{at(utc, today.addDays(1), 0, 0, 1), 120.0, 100}};
    EXPECT_FALSE(DailyActivity::hasData(DailyActivity::dailyTimeData(entries, today, utc)));
}

// The store is asked only for the complete entries of the window, with three of their fields.
TEST(DailyActivity, ReadsTheWindowsCompleteEntriesFromTheStore) {
    // Declared before the store, so the folder is removed only after the store has been destroyed.
    QTemporaryDir dir;
    auto opened = ModelStore::open(dir.filePath(QStringLiteral("default.store")),
                                   ModelSchema(QVersionNumber(1, 0, 0), {Transcription::schema()}));
    ASSERT_TRUE(opened) << opened.error().description.toStdString();
    ModelContext& context = opened.value()->mainContext();
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime from = DailyActivity::windowStart(QDate(2026, 4, 2), berlin);
    // Each duration is different, so the durations read back tell which rows passed. The failed
    // and pending rows lie inside the window and can drop out only by their status.
    const struct {
        const char* text;
        double duration;
        TranscriptionStatus status;
        QDateTime stamp;
    } rows[] = {
        {"counted from the first moment", 10.0, TranscriptionStatus::complete, from},
        {"a second too early", 20.0, TranscriptionStatus::complete, from.addSecs(-1)},
        {"failed", 30.0, TranscriptionStatus::failed, from.addDays(2)},
        {"", 40.0, TranscriptionStatus::pending, from.addDays(3)},
        {"two\u00a0words", 50.0, TranscriptionStatus::complete, from.addDays(6)},
    };
    for (const auto& row : rows) {
        auto* entry = context.insert(
            std::make_unique<Transcription>(QString::fromUtf8(row.text), row.duration, std::nullopt, row.status));
        // The stamp has to be set before the save below, since the query selects by it.
        entry->setTimestamp(row.stamp);
    }
    ASSERT_TRUE(context.save());

    const auto entries = DailyActivity::completeEntriesSince(context, from);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 2U);
    std::vector<double> durations;
    qint64 words = 0;
    for (const Entry& entry : *entries) {
        durations.push_back(entry.duration);
        words += entry.words;
    }
    // Sorted first, so the test does not depend on the order in which the store returns the
    // entries.
    std::sort(durations.begin(), durations.end());
    EXPECT_EQ(durations, (std::vector<double>{10.0, 50.0}));
    // Five words from the first row and two from the last, whose no-break space therefore has to
    // separate words.
    EXPECT_EQ(words, 7);
}
