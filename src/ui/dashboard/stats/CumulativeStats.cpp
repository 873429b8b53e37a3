/*
 * Adds finished dictations to stored counters and derives the dashboard's figures from them on
 * request. The writers, record(), reset() and bootstrapIfNeeded(), each gather their changes and
 * hand them to a single setValues() call; the getters fetch the counters again each time. The
 * bootstrapped flag links the writers: a reset sets it as the bootstrap does, and the bootstrap
 * returns at once when it finds it set. record() neither reads nor sets that flag, and the
 * bootstrap replaces the totals instead of adding to them, so dictations counted before it survive
 * in the totals only if they are among its records.
 */
#include "ui/dashboard/stats/CumulativeStats.h"

#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "core/WordCount.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"
#include "ui/dashboard/stats/CalendarDay.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Keys = CumulativeStats::Keys;

// Two numbers overflow only when both have the same sign, so the sign of `b` alone tells which
// limit was crossed: the maximum plus 1 stays the maximum.
qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return sum;
}

// A sum of seconds stays a finite number the settings file can hold.
double finiteSum(double a, double b) {
    // Two finite sums can still add up to infinity; the largest double takes its place.
    const double sum = a + b;
    return std::isfinite(sum) ? sum : std::numeric_limits<double>::max();
}

// Seconds of a recording as counted: a length that is not a number or below 0 says nothing.
double countedSeconds(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

// Milliseconds survive as the fraction, 1500 ms becoming 1.5; storedMoment() multiplies by 1000 to
// get back.
double secondsSince1970(const QDateTime& moment) {
    return static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0;
}

}  // namespace

CumulativeStats::CumulativeStats() : CumulativeStats(UserDefaults::standard(), Clock::system()) {}

// Keeps the addresses of the store and the clock without owning them, so both must outlive this
// object.
CumulativeStats::CumulativeStats(UserDefaults& defaults, Clock& clock, std::optional<QTimeZone> zone)
    : m_defaults(&defaults), m_clock(&clock), m_zone(std::move(zone)) {}

QTimeZone CumulativeStats::zone() const {
    // The system's zone is asked at every use: the user may travel while the app runs.
    return m_zone.value_or(QTimeZone::systemTimeZone());
}

void CumulativeStats::record(qint64 words, double duration) {
    const UserDefaults& stored = *m_defaults;
    const double seconds = countedSeconds(duration);
    // Read once: the tracking start and today's key below come from the same moment, even when
    // midnight passes during the call.
    const QDateTime now = m_clock->wallNow();
    // Nothing is stored until the end, so the reads below see the values from before this
    // dictation, whatever the order of the steps.
    QVariantMap changes;

    const qint64 count = stored.integer(Keys::totalTranscriptions);
    // The count is 0 after a reset too, so the start noted by reset() moves on to the first
    // dictation that follows it.
    if (count == 0) {
        changes.insert(Keys::trackingStartDate, secondsSince1970(now));
    }
    changes.insert(Keys::totalTranscriptions, saturatingAdd(count, 1));
    changes.insert(Keys::totalWords, saturatingAdd(stored.integer(Keys::totalWords), words));
    changes.insert(Keys::totalRecordingTime, finiteSum(stored.doubleValue(Keys::totalRecordingTime), seconds));
    if (seconds > stored.doubleValue(Keys::longestSession)) {
        changes.insert(Keys::longestSession, seconds);
    }
    if (stored.integer(Keys::bestSessionWords) < words) {
        changes.insert(Keys::bestSessionWords, words);
    }

    const QTimeZone here = zone();
    const QDate today = CalendarDay::of(now, here);
    const QString todayKey = CalendarDay::key(today);
    const QString lastActiveDay = stored.string(Keys::lastActiveDay);
    if (lastActiveDay != todayKey) {
        // A second dictation the same day leaves the streak; the day after the last active one extends it.
        const bool continues = lastActiveDay == CalendarDay::key(today.addDays(-1));
        // With a streak of 4 last active on Monday, a dictation on Tuesday makes it 5, while one
        // on Friday starts again at 1. A last active day that lies ahead, after the clock was set
        // back, matches neither key and also gives 1.
        const qint64 streak = continues ? saturatingAdd(stored.integer(Keys::currentStreak), 1) : 1;
        changes.insert(Keys::currentStreak, streak);
        changes.insert(Keys::lastActiveDay, todayKey);
        // Compared with the new streak, not the stored one, so a record counts from the day it is
        // reached.
        if (stored.integer(Keys::bestStreak) < streak) {
            changes.insert(Keys::bestStreak, streak);
        }
    }
    m_defaults->setValues(changes);
}

void CumulativeStats::reset() {
    const double now = secondsSince1970(m_clock->wallNow());
    // The zeros are typed as record() writes them, qint64 for counts and double for seconds. Both
    // dates share one reading of the clock and are equal until the next dictation moves the start.
    m_defaults->setValues({
        {Keys::totalTranscriptions, qint64{0}},
        {Keys::totalWords, qint64{0}},
        {Keys::totalRecordingTime, 0.0},
        {Keys::longestSession, 0.0},
        {Keys::trackingStartDate, now},
        {Keys::resetDate, now},
        {Keys::bootstrapped, true},
    });
}

void CumulativeStats::bootstrapIfNeeded(const QList<Transcription*>& records) {
    if (m_defaults->boolValue(Keys::bootstrapped)) {
        return;
    }
    const QString complete = transcriptionStatusText(TranscriptionStatus::complete);
    qint64 count = 0;
    qint64 words = 0;
    double seconds = 0.0;
    double longest = 0.0;
    QDateTime oldest;
    for (const Transcription* record : records) {
        if (record == nullptr || record->transcriptionStatus() != complete) {
            continue;
        }
        const double length = countedSeconds(record->duration());
        count = saturatingAdd(count, 1);
        words = saturatingAdd(words, WordCount::of(record->text()));
        seconds = finiteSum(seconds, length);
        longest = std::max(longest, length);
        const QDateTime stamp = record->timestamp();
        // An entry without a valid timestamp still counts in the totals; it just cannot be the
        // oldest.
        if (stamp.isValid() && (!oldest.isValid() || stamp < oldest)) {
            oldest = stamp;
        }
    }
    // Stored even when no entry counted: the zeros and the flag then keep later calls from going
    // through the records again.
    QVariantMap changes{
        {Keys::totalTranscriptions, count}, {Keys::totalWords, words},  {Keys::totalRecordingTime, seconds},
        {Keys::longestSession, longest},    {Keys::bootstrapped, true},
    };
    // Without a start the counters of an older history would be spread over one day.
    if (count > 0 && oldest.isValid() && !(m_defaults->doubleValue(Keys::trackingStartDate) > 0)) {
        changes.insert(Keys::trackingStartDate, secondsSince1970(oldest));
    }
    m_defaults->setValues(changes);
}

qint64 CumulativeStats::totalTranscriptions() const {
    return m_defaults->integer(Keys::totalTranscriptions);
}

qint64 CumulativeStats::totalWords() const {
    return m_defaults->integer(Keys::totalWords);
}

double CumulativeStats::totalRecordingTime() const {
    return m_defaults->doubleValue(Keys::totalRecordingTime);
}

std::optional<QDateTime> CumulativeStats::storedMoment(const QString& key) const {
    const double seconds = m_defaults->doubleValue(key);
    // Beyond ±100,000 years QDateTime gives up; such a moment says as little as none.
    constexpr double kLimitSeconds = 3.0e12;
    // Written as a negation so that NaN, which fails every comparison, is refused as well. The
    // upper limit also keeps the milliseconds, at most 3.0e15, within qint64 for the cast below.
    if (!(seconds > 0) || seconds > kLimitSeconds) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000.0));
}

std::optional<QDateTime> CumulativeStats::trackingStart() const {
    return storedMoment(Keys::trackingStartDate);
}

std::optional<QDateTime> CumulativeStats::lastReset() const {
    return storedMoment(Keys::resetDate);
}

qint64 CumulativeStats::daysTracked() const {
    const std::optional<QDateTime> start = trackingStart();
    if (!start) {
        return 1;
    }
    const QTimeZone here = zone();
    // Both moments become days in the same zone before they are subtracted. A start at 23:50
    // yesterday seen at 00:10 today gives 1 + 1 = 2 days, though only 20 minutes have passed.
    const qint64 days = CalendarDay::of(*start, here).daysTo(CalendarDay::of(m_clock->wallNow(), here)) + 1;
    return std::max<qint64>(days, 1);
}

double CumulativeStats::typingSeconds(qint64 words) {
    // 70 words / 35 * 60 = 120 seconds.
    return static_cast<double>(words) / kTypingWordsPerMinute * 60.0;
}

double CumulativeStats::timeSaved() const {
    // 350 words dictated in 150 seconds: 600 − 150 = 450 seconds saved, and speedMultiplier()
    // gives 600 / 150 = 4.
    const double saved = typingSeconds(totalWords()) - totalRecordingTime();
    return saved > 0 ? saved : 0.0;
}

double CumulativeStats::speedMultiplier() const {
    const double seconds = totalRecordingTime();
    return seconds > 0 ? typingSeconds(totalWords()) / seconds : 0.0;
}

qint64 CumulativeStats::averageWPM() const {
    return WordCount::perMinute(totalWords(), totalRecordingTime());
}

double CumulativeStats::averageSessionDuration() const {
    const qint64 count = totalTranscriptions();
    // Guards the division, and a negative stored count gives 0 too.
    return count >= 1 ? totalRecordingTime() / static_cast<double>(count) : 0.0;
}
