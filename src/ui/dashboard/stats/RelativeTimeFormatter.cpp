#include "ui/dashboard/stats/RelativeTimeFormatter.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <QHash>

#include <algorithm>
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

namespace {

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3600;

// How far apart two moments are, in the units string() counts them in.
struct Age {
    bool future = false;
    QDateTime from;  // the earlier of the two, in the zone
    QDateTime to;
    qint64 months = 0;
    qint64 days = 0;
    qint64 seconds = 0;
};

Age ageOf(const QDateTime& moment, const QDateTime& now, const QTimeZone& zone) {
    Age age;
    age.future = moment > now;
    age.from = (age.future ? now : moment).toTimeZone(zone);
    age.to = (age.future ? moment : now).toTimeZone(zone);
    age.months = wholeMonths(age.from, age.to);
    age.days = wholeDays(age.from, age.to);
    age.seconds = age.from.secsTo(age.to);
    return age;
}

}  // namespace

QString string(const QDateTime& moment, const QDateTime& now, const QTimeZone& zone, const QLocale& locale) {
    const Age age = ageOf(moment, now, zone);
    qint64 count = 0;
    UDateRelativeUnit unit = UDAT_RELATIVE_SECONDS;
    if (age.months >= 12) {
        count = age.months / 12;
        unit = UDAT_RELATIVE_YEARS;
    } else if (age.months > 0) {
        count = age.months;
        unit = UDAT_RELATIVE_MONTHS;
    } else if (age.days >= 7) {
        count = age.days / 7;
        unit = UDAT_RELATIVE_WEEKS;
    } else if (age.days > 0) {
        count = age.days;
        unit = UDAT_RELATIVE_DAYS;
    } else if (age.seconds >= kHour) {
        count = age.seconds / kHour;
        unit = UDAT_RELATIVE_HOURS;
    } else if (age.seconds >= kMinute) {
        count = age.seconds / kMinute;
        unit = UDAT_RELATIVE_MINUTES;
    } else {
        count = age.seconds;
    }
    return phrase(static_cast<double>(count), unit, age.future, locale);
}

QDateTime nextChange(const QDateTime& moment, const QDateTime& now, const QTimeZone& zone) {
    const Age age = ageOf(moment, now, zone);
    const QDateTime local = moment.toTimeZone(zone);
    QDateTime next;
    if (age.future) {
        // A moment still to come (the clock was set back since): the count falls as it nears, each time
        // the time left drops below a whole unit of the unit shown.
        const qint64 unit = age.seconds >= kHour ? kHour : (age.seconds >= kMinute ? kMinute : 1);
        next = age.days > 0 ? now.addSecs(kHour) : local.addSecs(-(age.seconds / unit) * unit).addMSecs(1);
    } else if (age.months > 0) {
        next = age.from.addMonths(static_cast<int>(age.months + 1));
    } else {
        // Within a month: the next calendar day, or the next month for an age of weeks at a month's end,
        // and within a day the next whole unit.
        next = std::min(age.from.addDays(age.days + 1), age.from.addMonths(1));
        if (age.days == 0) {
            const qint64 unit = age.seconds >= kHour ? kHour : (age.seconds >= kMinute ? kMinute : 1);
            next = std::min(next, local.addSecs((age.seconds / unit + 1) * unit));
        }
    }
    // Never a moment that has passed.
    return next > now ? next : now.addMSecs(1);
}

}  // namespace RelativeTimeFormatter
