#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

class Clock;
class Transcription;
class UserDefaults;

// The lifetime dictation counters: how many dictations were completed, their words and recording time,
// the longest one, the best day streak. They live in the settings under "CumulativeStats." keys, apart
// from the history, so deleting entries (by hand or by the retention cleanup) never changes them; only
// reset() clears them. Every completed dictation and retry adds to them, a one-time bootstrap fills them
// from an older history, and the dashboard derives the time saved against typing at 35 words a minute.
//
// Nothing is kept in the object: it is a view of the settings store, cheap to make wherever one is
// needed, and every read sees the last write. Days are calendar days of the time zone (the system's unless
// one is given), so a 23- or 25-hour day, or one that begins at 01:00, is one day. Sums that would leave
// the 64-bit range stay at its limit.
class CumulativeStats {
public:
    struct Keys {
        static inline const QString totalTranscriptions = QStringLiteral("CumulativeStats.totalTranscriptions");
        static inline const QString totalWords = QStringLiteral("CumulativeStats.totalWords");
        static inline const QString totalRecordingTime = QStringLiteral("CumulativeStats.totalRecordingTime");
        static inline const QString longestSession = QStringLiteral("CumulativeStats.longestSession");
        static inline const QString bestSessionWords = QStringLiteral("CumulativeStats.bestSessionWords");
        static inline const QString currentStreak = QStringLiteral("CumulativeStats.currentStreak");
        static inline const QString bestStreak = QStringLiteral("CumulativeStats.bestStreak");
        static inline const QString lastActiveDay = QStringLiteral("CumulativeStats.lastActiveDay");
        static inline const QString trackingStartDate = QStringLiteral("CumulativeStats.trackingStartDate");
        static inline const QString bootstrapped = QStringLiteral("CumulativeStats.bootstrapped");
        // When the user last cleared the counters; never written on an installation that has not. The
        // tracking start cannot tell: the first dictation counted moves it as well.
        static inline const QString resetDate = QStringLiteral("CumulativeStats.resetDate");
        // Owned by the dashboard's milestone celebration; nothing here touches it.
        static inline const QString lastCelebratedMilestone = QStringLiteral("CumulativeStats.lastCelebratedMilestone");
    };

    // The typing speed dictation is compared with.
    static constexpr double kTypingWordsPerMinute = 35.0;

    // Over the app's settings and clock in the system's time zone, read afresh at every call.
    CumulativeStats();
    CumulativeStats(UserDefaults& defaults, Clock& clock, std::optional<QTimeZone> zone = std::nullopt);

    // Counts one finished dictation or retry: its words and recording seconds (not a number or negative
    // counts as 0). One save of the settings file, so a process killed meanwhile counts all of it or none.
    void record(qint64 words, double duration);
    // Clears the totals and the longest session, restarts the tracking now, notes the moment of the reset
    // and marks the counters as filled, so no later start refills them from the history. Streaks, the best
    // session and the celebrated milestone stay.
    void reset();
    // Fills the totals and the longest session from the complete entries among `records`, once: not
    // when the counters were filled or reset before. A history counted while no tracking start is stored
    // starts the tracking at its oldest complete entry.
    void bootstrapIfNeeded(const QList<Transcription*>& records);

    qint64 totalTranscriptions() const;
    qint64 totalWords() const;
    double totalRecordingTime() const;

    // When the counters started: the first dictation counted, the oldest entry of a history counted at
    // once, or the last reset; none before any of these.
    std::optional<QDateTime> trackingStart() const;
    // When the counters were last reset; none on an installation whose counters never were (also one
    // whose last reset was made by a version that did not note it).
    std::optional<QDateTime> lastReset() const;
    // Calendar days from the day the tracking started to today, both counted; at least 1 (also for a
    // start in the future, after the clock was set back).
    qint64 daysTracked() const;
    // Typing the words minus dictating them, never below 0.
    double timeSaved() const;
    // Typing time over recording time; 0 without recording time.
    double speedMultiplier() const;
    // Words per minute of recording, truncated; 0 without recording time.
    qint64 averageWPM() const;
    // Recording seconds per dictation; 0 before the first.
    double averageSessionDuration() const;

    // Seconds it takes to type `words` at kTypingWordsPerMinute.
    static double typingSeconds(qint64 words);

    UserDefaults& defaults() const { return *m_defaults; }
    Clock& clock() const { return *m_clock; }
    QTimeZone zone() const;

private:
    // A moment stored as seconds since 1970; none when unset or out of reach.
    std::optional<QDateTime> storedMoment(const QString& key) const;

    UserDefaults* m_defaults;
    Clock* m_clock;
    std::optional<QTimeZone> m_zone;
};
