#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// How long ago a moment was, in the largest whole calendar unit, abbreviated, in the words of the locale
// as the desktop's own formatters write them (ICU's, from the Unicode locale data): "12 sec. ago",
// "3 min. ago", "2 hr. ago", "1 day ago", "3 wk. ago", "5 mo. ago", "1 yr. ago", "in 3 min." for a moment
// still to come in American English; "vor 3 Min." in German. The C locale (no language set) reads as
// American English. Years, months, weeks and days are counted on the calendar of the zone, so yesterday
// evening is "23 hr. ago" this morning, not a day.
namespace RelativeTimeFormatter {

QString string(const QDateTime& moment, const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone(),
               const QLocale& locale = QLocale());

// The first moment after `now` at which string() may read differently: the next whole second of an age in
// seconds, the next whole minute or hour of one in minutes or hours, the next calendar day of one in days
// or weeks, the next calendar month of one in months or years. A view that shows an age wakes then, and
// no more often than its words change.
QDateTime nextChange(const QDateTime& moment, const QDateTime& now,
                     const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace RelativeTimeFormatter
