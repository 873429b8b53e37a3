#include "ui/dashboard/stats/DashboardFormat.h"

#include "platform/base/DateFormatter.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace DashboardFormat {

namespace {

// Far beyond any real total, and small enough that the whole seconds fit a 64-bit integer.
constexpr double kLargestSeconds = 1e15;

}  // namespace

QString number(qint64 value) {
    const QString digits = QString::number(value < 0 ? -static_cast<quint64>(value) : static_cast<quint64>(value));
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += QLatin1Char(',');
        }
        grouped += digits.at(i);
    }
    return value < 0 ? QLatin1Char('-') + grouped : grouped;
}

QString roundedNumber(double value) {
    return number(std::llround(value));
}

QString duration(double seconds) {
    const double whole = std::isfinite(seconds) && seconds > 0 ? std::trunc(std::min(seconds, kLargestSeconds)) : 0.0;
    const auto total = static_cast<qint64>(whole);
    const qint64 minutes = (total % 3600) / 60;
    if (total < 3600) {
        return minutes == 0 ? QStringLiteral("%1s").arg(total % 60)
                            : QStringLiteral("%1m %2s").arg(minutes).arg(total % 60);
    }
    return QStringLiteral("%1h %2m").arg(total / 3600).arg(minutes);
}

QString chartMinutes(double minutes) {
    if (!std::isfinite(minutes)) {
        return {};
    }
    if (minutes < 1) {
        return QStringLiteral("%1s").arg(static_cast<qint64>(std::trunc(minutes * 60)));
    }
    return QStringLiteral("%1m").arg(static_cast<qint64>(std::trunc(std::min(minutes, kLargestSeconds))));
}

QString factor(double multiplier) {
    // asprintf ignores the locale: the decimal separator is always a point.
    return QString::asprintf("%.1f", multiplier) + QChar(0x00D7);
}

QString day(const QDate& date) {
    // Noon in UTC, written in UTC: the same calendar day whatever the zone.
    static const DateFormatter formatter(DateFormatter::Style::longStyle, DateFormatter::Style::none, QLocale(),
                                         QTimeZone::utc());
    return formatter.string(QDateTime(date, QTime(12, 0), QTimeZone::utc()));
}

}  // namespace DashboardFormat
