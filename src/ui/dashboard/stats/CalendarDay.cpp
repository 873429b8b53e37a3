#include "ui/dashboard/stats/CalendarDay.h"

namespace CalendarDay {

QDate of(const QDateTime& moment, const QTimeZone& zone) {
    return moment.toTimeZone(zone).date();
}

QString key(const QDate& day) {
    // QDate's own formats use the C locale: Gregorian, ASCII digits.
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace CalendarDay
