#include "ui/dashboard/stats/RelativeTimeFormatter.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <QHash>

#include <memory>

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

// The formatter of a locale, made once and kept: every card and every painting shares it.
const icu::RelativeDateTimeFormatter* formatterFor(const QLocale& locale) {
    static QHash<QString, std::shared_ptr<icu::RelativeDateTimeFormatter>> formatters;
    const QString tag = locale.language() == QLocale::C ? QStringLiteral("en-US") : locale.bcp47Name();
    auto found = formatters.find(tag);
    if (found == formatters.end()) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale icuLocale = icu::Locale::forLanguageTag(tag.toStdString(), status);
        std::shared_ptr<icu::RelativeDateTimeFormatter> made;
        if (U_SUCCESS(status)) {
            made = std::make_shared<icu::RelativeDateTimeFormatter>(icuLocale, nullptr, UDAT_STYLE_SHORT,
                                                                    UDISPCTX_CAPITALIZATION_NONE, status);
        }
        found = formatters.insert(tag, U_SUCCESS(status) ? made : nullptr);
    }
    return found.value().get();
}

// The formatter's words for a count of a unit; American English when the locale has none.
QString phrase(double count, UDateRelativeUnit unit, bool future, const QLocale& locale) {
    const icu::RelativeDateTimeFormatter* formatter = formatterFor(locale);
    if (formatter == nullptr) {
        formatter = formatterFor(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    formatter->format(count, future ? UDAT_DIRECTION_NEXT : UDAT_DIRECTION_LAST, unit, text, status);
    if (U_FAILURE(status)) {
        return {};
    }
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

QString string(const QDateTime& moment, const QDateTime& now, const QTimeZone& zone, const QLocale& locale) {
    const bool future = moment > now;
    const QDateTime from = (future ? now : moment).toTimeZone(zone);
    const QDateTime to = (future ? moment : now).toTimeZone(zone);
    const qint64 months = wholeMonths(from, to);
    const qint64 days = wholeDays(from, to);
    const qint64 seconds = from.secsTo(to);
    qint64 count = 0;
    UDateRelativeUnit unit = UDAT_RELATIVE_SECONDS;
    if (months >= 12) {
        count = months / 12;
        unit = UDAT_RELATIVE_YEARS;
    } else if (months > 0) {
        count = months;
        unit = UDAT_RELATIVE_MONTHS;
    } else if (days >= 7) {
        count = days / 7;
        unit = UDAT_RELATIVE_WEEKS;
    } else if (days > 0) {
        count = days;
        unit = UDAT_RELATIVE_DAYS;
    } else if (seconds >= 3600) {
        count = seconds / 3600;
        unit = UDAT_RELATIVE_HOURS;
    } else if (seconds >= 60) {
        count = seconds / 60;
        unit = UDAT_RELATIVE_MINUTES;
    } else {
        count = seconds;
    }
    return phrase(static_cast<double>(count), unit, future, locale);
}

}  // namespace RelativeTimeFormatter
