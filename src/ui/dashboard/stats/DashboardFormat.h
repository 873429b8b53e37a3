#pragma once

#include <QDate>
#include <QString>

// How the dashboard writes its figures, the same in every locale.
namespace DashboardFormat {

// Decimal digits grouped by three with ",": 1234567 is "1,234,567".
QString number(qint64 value);
// A count on its way from one whole value to another, rounded to the nearest and written as number() does.
QString roundedNumber(double value);
// Whole seconds: "45s" under a minute, "2m 5s" under an hour, "1h 2m" from an hour on (the seconds
// dropped). Not a number or below 0 reads as "0s".
QString duration(double seconds);
// A value of the chart's minutes axis: under a minute its seconds ("30s"), else its whole minutes
// ("1m", "12m"). Not a number has no label: empty.
QString chartMinutes(double minutes);
// A speed factor with one decimal and the multiplication sign: "4.0×".
QString factor(double multiplier);
// A day in the words of the user's locale, long and without a time ("January 15, 2026"), as the rest of
// the app writes a day: the one figure here that follows the locale.
QString day(const QDate& date);

}  // namespace DashboardFormat
