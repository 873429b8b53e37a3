#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// The sections of the history list, by how recent an entry is, measured in calendar days of the
// user's time zone at one moment ("now"). A day's start is its local midnight, or the first moment of
// the day where daylight saving skips midnight.
class HistoryGrouping {
public:
    // In list order; an entry goes into the first group whose start it is at or after.
    enum class Group { today, yesterday, thisWeek, older };

    HistoryGrouping(const QDateTime& now, const QTimeZone& zone);

    // Entries dated in the future count as today.
    Group groupOf(const QDateTime& timestamp) const;

    // "Today", "Yesterday", "This Week", "Older".
    static QString label(Group group);

    const QDateTime& todayStart() const { return m_todayStart; }
    const QDateTime& yesterdayStart() const { return m_yesterdayStart; }
    const QDateTime& weekStart() const { return m_weekStart; }

private:
    QDateTime m_todayStart;
    QDateTime m_yesterdayStart;
    QDateTime m_weekStart;
};
