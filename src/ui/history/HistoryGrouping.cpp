#include "ui/history/HistoryGrouping.h"

namespace {

// The days before yesterday that still count as this week.
constexpr int kWeekDays = 7;

}  // namespace

HistoryGrouping::HistoryGrouping(const QDateTime& now, const QTimeZone& zone) {
    const QDate today = now.toTimeZone(zone).date();
    m_todayStart = today.startOfDay(zone);
    m_yesterdayStart = today.addDays(-1).startOfDay(zone);
    m_weekStart = today.addDays(-kWeekDays).startOfDay(zone);
}

HistoryGrouping::Group HistoryGrouping::groupOf(const QDateTime& timestamp) const {
    if (timestamp >= m_todayStart) {
        return Group::today;
    }
    if (timestamp >= m_yesterdayStart) {
        return Group::yesterday;
    }
    if (timestamp >= m_weekStart) {
        return Group::thisWeek;
    }
    return Group::older;
}

QString HistoryGrouping::label(Group group) {
    switch (group) {
    case Group::today:
        return QStringLiteral("Today");
    case Group::yesterday:
        return QStringLiteral("Yesterday");
    case Group::thisWeek:
        return QStringLiteral("This Week");
    case Group::older:
        return QStringLiteral("Older");
    }
    return {};
}
