#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Calendar days in a time zone. Days are counted as a calendar counts them (QDate::addDays, daysTo,
// startOfDay in the zone), never as multiples of 86,400 seconds: a day with a daylight-saving change is
// one day however long it is, and a day whose midnight does not exist begins at its first moment.
namespace CalendarDay {

// The day `moment` falls on in `zone`.
QDate of(const QDateTime& moment, const QTimeZone& zone);
// "yyyy-MM-dd" in the Gregorian calendar with ASCII digits, whatever the locale.
QString key(const QDate& day);

}  // namespace CalendarDay
