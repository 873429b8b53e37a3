#include "ui/dashboard/stats/RelativeTimeFormatter.h"

namespace RelativeTimeFormatter {

namespace {

// Whole calendar months from `from` to `to` (from ≤ to): a month counts once its day and time are reached.
qint64 wholeMonths(const QDateTime& from, const QDateTime& to) {
    const QDate a = from.date();
    const QDate b = to.date();
    qint64 months = (static_cast<qint64>(b.year()) - a.year()) * 12 + (b.month() - a.month());
    if (months > 0 && from.addMonths(static_cast<int>(months)) > to) {
        --months;
    }
    return months;
}

// Whole calendar days from `from` to `to` (from ≤ to): a day counts once its time of day is reached.
qint64 wholeDays(const QDateTime& from, const QDateTime& to) {
    qint64 days = from.date().daysTo(to.date());
    if (days > 0 && from.addDays(days) > to) {
        --days;
    }
    return days;
}

}  // namespace

QString string(const QDateTime& moment, const QDateTime& now, const QTimeZone& zone) {
    const bool future = moment > now;
    const QDateTime from = (future ? now : moment).toTimeZone(zone);
    const QDateTime to = (future ? moment : now).toTimeZone(zone);
    const qint64 months = wholeMonths(from, to);
    const qint64 days = wholeDays(from, to);
    const qint64 seconds = from.secsTo(to);
    qint64 count = 0;
    QString unit;
    if (months >= 12) {
        count = months / 12;
        unit = QStringLiteral("yr.");
    } else if (months > 0) {
        count = months;
        unit = QStringLiteral("mo.");
    } else if (days >= 7) {
        count = days / 7;
        unit = QStringLiteral("wk.");
    } else if (days > 0) {
        count = days;
        unit = days == 1 ? QStringLiteral("day") : QStringLiteral("days");
    } else if (seconds >= 3600) {
        count = seconds / 3600;
        unit = QStringLiteral("hr.");
    } else if (seconds >= 60) {
        count = seconds / 60;
        unit = QStringLiteral("min.");
    } else {
        count = seconds;
        unit = QStringLiteral("sec.");
    }
    const QString amount = QString::number(count) + QLatin1Char(' ') + unit;
    return future ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
}

}  // namespace RelativeTimeFormatter
