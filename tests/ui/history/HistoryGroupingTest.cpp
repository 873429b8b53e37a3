#include "ui/history/HistoryGrouping.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Group = HistoryGrouping::Group;

struct GroupingCase {
    const char* zone;
    const char* now;  // local time in the zone, ISO
    const char* timestamp;
    Group expected;
};

QDateTime local(const char* zone, const char* iso) {
    const QDateTime parsed = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    return QDateTime(parsed.date(), parsed.time(), QTimeZone(zone));
}

// Boundaries are calendar days of the user's zone, also across the days daylight saving shortens or
// lengthens; 24-hour steps from midnight would land an hour off on those days.
TEST(HistoryGrouping, EntriesFallIntoCalendarDayGroups) {
    const GroupingCase cases[] = {
        // Berlin springs forward on 29 March 2026: yesterday has 23 hours.
        {"Europe/Berlin", "2026-03-30T08:00:00", "2026-03-30T00:00:00", Group::today},
        {"Europe/Berlin", "2026-03-30T08:00:00", "2026-03-31T09:00:00", Group::today},
        {"Europe/Berlin", "2026-03-30T08:00:00", "2026-03-29T23:59:59", Group::yesterday},
        {"Europe/Berlin", "2026-03-30T08:00:00", "2026-03-29T00:00:00", Group::yesterday},
        {"Europe/Berlin", "2026-03-30T08:00:00", "2026-03-28T23:30:00", Group::thisWeek},
        {"Europe/Berlin", "2026-03-30T08:00:00", "2026-03-23T00:00:00", Group::thisWeek},
        {"Europe/Berlin", "2026-03-30T08:00:00", "2026-03-22T23:59:59", Group::older},
        // And falls back on 25 October 2026: yesterday has 25 hours.
        {"Europe/Berlin", "2026-10-26T09:00:00", "2026-10-25T00:00:00", Group::yesterday},
        {"Europe/Berlin", "2026-10-26T09:00:00", "2026-10-24T23:59:59", Group::thisWeek},
        {"Europe/Berlin", "2026-10-26T09:00:00", "2026-10-19T00:00:00", Group::thisWeek},
        {"Europe/Berlin", "2026-10-26T09:00:00", "2026-10-18T23:59:59", Group::older},
        // Santiago skipped midnight on 8 September 2024: that day began at 01:00.
        {"America/Santiago", "2024-09-08T12:00:00", "2024-09-08T01:00:00", Group::today},
        {"America/Santiago", "2024-09-08T12:00:00", "2024-09-07T23:59:59", Group::yesterday},
        {"America/Santiago", "2024-09-09T12:00:00", "2024-09-08T01:00:00", Group::yesterday},
    };
    for (const GroupingCase& c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        const HistoryGrouping grouping(local(c.zone, c.now), zone);
        EXPECT_EQ(grouping.groupOf(local(c.zone, c.timestamp)), c.expected)
            << c.zone << " now " << c.now << ", entry " << c.timestamp;
    }
}

TEST(HistoryGrouping, NowIsReadInTheUsersZone) {
    // 23:30 UTC on the 14th is already the 15th in Tokyo.
    const QDateTime now(QDate(2026, 1, 14), QTime(23, 30), Qt::UTC);
    const HistoryGrouping tokyo(now, QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(tokyo.todayStart(), QDateTime(QDate(2026, 1, 15), QTime(0, 0), QTimeZone("Asia/Tokyo")));
    EXPECT_EQ(tokyo.groupOf(QDateTime(QDate(2026, 1, 14), QTime(16, 0), Qt::UTC)), Group::today);
    const HistoryGrouping utc(now, QTimeZone::utc());
    EXPECT_EQ(utc.groupOf(QDateTime(QDate(2026, 1, 13), QTime(23, 59, 59), Qt::UTC)), Group::yesterday);
}

}  // namespace
