#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "platform/base/UserDefaults.h"
#include "support/FakeClock.h"
#include "ui/dashboard/stats/CumulativeStats.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QtNumeric>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

using Keys = CumulativeStats::Keys;

double secondsOf(const QDateTime& moment) {
    return static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime at(const QTimeZone& zone, int year, int month, int day, int hour, int minute = 0, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone);
}

// Settings in a folder of the test's own and a clock that stands still, in the zone the case names.
class StatsFixture {
public:
    explicit StatsFixture(const QByteArray& zoneId) : m_zone(zoneId), m_clock(at(QTimeZone(zoneId), 2026, 1, 15, 9)) {
        m_defaults = std::make_unique<UserDefaults>(path());
    }

    QString path() const { return m_dir.filePath(QStringLiteral("defaults.json")); }
    CumulativeStats stats() { return CumulativeStats(*m_defaults, m_clock, m_zone); }
    CumulativeStats statsIn(const QByteArray& zoneId) {
        return CumulativeStats(*m_defaults, m_clock, QTimeZone(zoneId));
    }
    UserDefaults& defaults() { return *m_defaults; }
    // The next start of the app: the settings read back from the file.
    void relaunch() { m_defaults = std::make_unique<UserDefaults>(path()); }
    void setNow(int year, int month, int day, int hour, int minute = 0, int second = 0) {
        setNow(at(m_zone, year, month, day, hour, minute, second));
    }
    void setNow(const QDateTime& moment) { m_clock.setWallNow(moment); }
    QDateTime now() const { return m_clock.wallNow(); }
    const QTimeZone& zone() const { return m_zone; }

    qint64 integer(const QString& key) const { return m_defaults->integer(key); }
    double real(const QString& key) const { return m_defaults->doubleValue(key); }
    QString text(const QString& key) const { return m_defaults->string(key); }

private:
    QTemporaryDir m_dir;
    QTimeZone m_zone;
    FakeClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
};

const QByteArray kZones[] = {"UTC", "Europe/Berlin", "America/Sao_Paulo", "Pacific/Kiritimati"};

class CumulativeStatsInZone : public ::testing::TestWithParam<QByteArray> {};

std::unique_ptr<Transcription> entry(const QString& text, double duration, std::optional<TranscriptionStatus> status,
                                     const QDateTime& stamp) {
    auto record = std::make_unique<Transcription>(text, duration, std::nullopt, TranscriptionStatus::complete);
    if (status) {
        record->setTranscriptionStatus(*status);
    } else {
        record->setTranscriptionStatus(std::optional<QString>());
    }
    record->setTimestamp(stamp);
    return record;
}

}  // namespace

TEST_P(CumulativeStatsInZone, FirstDictationsOfADayAndTheDaysAfter) {
    StatsFixture f(GetParam());
    f.setNow(2026, 1, 15, 9);
    const QDateTime first = f.now();
    f.stats().record(12, 4.5);
    EXPECT_EQ(f.integer(Keys::totalTranscriptions), 1);
    EXPECT_EQ(f.integer(Keys::currentStreak), 1);
    EXPECT_EQ(f.integer(Keys::bestStreak), 1);
    EXPECT_EQ(f.text(Keys::lastActiveDay), QStringLiteral("2026-01-15"));
    EXPECT_DOUBLE_EQ(f.real(Keys::trackingStartDate), secondsOf(first));

    // A second dictation the same day counts, and leaves the streak and the start alone.
    f.setNow(2026, 1, 15, 23, 59, 59);
    f.stats().record(3, 10.0);
    EXPECT_EQ(f.integer(Keys::totalTranscriptions), 2);
    EXPECT_EQ(f.integer(Keys::totalWords), 15);
    EXPECT_DOUBLE_EQ(f.real(Keys::totalRecordingTime), 14.5);
    EXPECT_DOUBLE_EQ(f.real(Keys::longestSession), 10.0);
    EXPECT_EQ(f.integer(Keys::bestSessionWords), 12);
    EXPECT_EQ(f.integer(Keys::currentStreak), 1);
    EXPECT_DOUBLE_EQ(f.real(Keys::trackingStartDate), secondsOf(first));
    EXPECT_EQ(f.stats().daysTracked(), 1);

    // One second later it is the next day: the streak grows and the best streak follows.
    f.setNow(2026, 1, 16, 0, 0, 0);
    f.stats().record(0, 0.0);
    EXPECT_EQ(f.integer(Keys::currentStreak), 2);
    EXPECT_EQ(f.integer(Keys::bestStreak), 2);
    EXPECT_EQ(f.text(Keys::lastActiveDay), QStringLiteral("2026-01-16"));
    EXPECT_EQ(f.stats().daysTracked(), 2);
    // Nothing and no time still counts one dictation, and raises no maximum.
    EXPECT_EQ(f.integer(Keys::totalTranscriptions), 3);
    EXPECT_DOUBLE_EQ(f.real(Keys::longestSession), 10.0);
    EXPECT_EQ(f.integer(Keys::bestSessionWords), 12);

    // After a gap of two days the streak starts again; the best one stays.
    f.setNow(2026, 1, 19, 8);
    f.stats().record(5, 2.0);
    EXPECT_EQ(f.integer(Keys::currentStreak), 1);
    EXPECT_EQ(f.integer(Keys::bestStreak), 2);
    EXPECT_EQ(f.stats().daysTracked(), 5);
}

TEST_P(CumulativeStatsInZone, ClockSetBackGivesNoNegativeFigure) {
    StatsFixture f(GetParam());
    f.setNow(2026, 1, 15, 9);
    f.stats().record(10, 5.0);
    f.setNow(2026, 1, 13, 9);
    EXPECT_EQ(f.stats().daysTracked(), 1);
    f.stats().record(10, 5.0);
    EXPECT_EQ(f.integer(Keys::currentStreak), 1);
    EXPECT_EQ(f.text(Keys::lastActiveDay), QStringLiteral("2026-01-13"));
    EXPECT_EQ(f.stats().daysTracked(), 1);
}

TEST_P(CumulativeStatsInZone, ResetClearsTheTotalsForGoodAndKeepsTheRecords) {
    StatsFixture f(GetParam());
    f.stats().record(40, 20.0);
    f.defaults().setInteger(Keys::lastCelebratedMilestone, 1);
    f.setNow(2026, 1, 16, 7, 30);
    f.stats().reset();

    f.relaunch();
    std::vector<std::unique_ptr<Transcription>> history;
    history.push_back(entry(QStringLiteral("words in the history"), 9.0, TranscriptionStatus::complete, f.now()));
    f.stats().bootstrapIfNeeded({history.front().get()});  // the next start finds the history still there

    EXPECT_EQ(f.integer(Keys::totalTranscriptions), 0);
    EXPECT_EQ(f.integer(Keys::totalWords), 0);
    EXPECT_EQ(f.real(Keys::totalRecordingTime), 0.0);
    EXPECT_EQ(f.real(Keys::longestSession), 0.0);
    EXPECT_DOUBLE_EQ(f.real(Keys::trackingStartDate), secondsOf(f.now()));
    EXPECT_EQ(f.integer(Keys::bestSessionWords), 40);
    EXPECT_EQ(f.integer(Keys::currentStreak), 1);
    EXPECT_EQ(f.integer(Keys::bestStreak), 1);
    EXPECT_EQ(f.text(Keys::lastActiveDay), QStringLiteral("2026-01-15"));
    EXPECT_EQ(f.integer(Keys::lastCelebratedMilestone), 1);
    EXPECT_EQ(f.stats().daysTracked(), 1);

    // The first dictation after the reset starts the tracking anew.
    f.setNow(2026, 1, 17, 7, 30);
    f.stats().record(1, 1.0);
    EXPECT_DOUBLE_EQ(f.real(Keys::trackingStartDate), secondsOf(f.now()));
    EXPECT_EQ(f.integer(Keys::currentStreak), 1);  // the 16th had no dictation
}

TEST_P(CumulativeStatsInZone, BootstrapCountsCompleteEntriesOnceAndStartsAtTheOldest) {
    StatsFixture f(GetParam());
    const QDateTime oldest = at(f.zone(), 2025, 12, 1, 8);
    std::vector<std::unique_ptr<Transcription>> history;
    history.push_back(entry(QStringLiteral("one two three"), 6.0, TranscriptionStatus::complete, oldest.addDays(3)));
    history.push_back(entry(QStringLiteral("four\u00a0five"), 14.0, TranscriptionStatus::complete, oldest));
    history.push_back(entry(QStringLiteral("failed text here"), 30.0, TranscriptionStatus::failed, oldest.addDays(-9)));
    history.push_back(entry(QString(), 40.0, TranscriptionStatus::pending, oldest.addDays(-8)));
    history.push_back(entry(QStringLiteral("no status"), 50.0, std::nullopt, oldest.addDays(-7)));
    QList<Transcription*> records;
    for (const auto& record : history) {
        records << record.get();
    }

    f.stats().bootstrapIfNeeded(records);
    EXPECT_EQ(f.integer(Keys::totalTranscriptions), 2);
    EXPECT_EQ(f.integer(Keys::totalWords), 5);
    EXPECT_DOUBLE_EQ(f.real(Keys::totalRecordingTime), 20.0);
    EXPECT_DOUBLE_EQ(f.real(Keys::longestSession), 14.0);
    EXPECT_TRUE(f.defaults().boolValue(Keys::bootstrapped));
    EXPECT_DOUBLE_EQ(f.real(Keys::trackingStartDate), secondsOf(oldest));
    EXPECT_FALSE(f.defaults().contains(Keys::currentStreak));
    EXPECT_FALSE(f.defaults().contains(Keys::bestSessionWords));
    EXPECT_EQ(f.stats().daysTracked(), 46);  // 1 December 2025 to 15 January 2026

    // Entries deleted since (by hand or by the retention) and the next start: the counters stay.
    f.relaunch();
    f.stats().bootstrapIfNeeded({});
    EXPECT_EQ(f.integer(Keys::totalTranscriptions), 2);
    EXPECT_EQ(f.integer(Keys::totalWords), 5);
}

TEST_P(CumulativeStatsInZone, BootstrapKeepsAStartAlreadyStored) {
    StatsFixture f(GetParam());
    f.defaults().setDouble(Keys::trackingStartDate, 1.0e9);
    std::vector<std::unique_ptr<Transcription>> history;
    history.push_back(entry(QStringLiteral("a b"), 1.0, TranscriptionStatus::complete, f.now().addDays(-2)));
    f.stats().bootstrapIfNeeded({history.front().get()});
    EXPECT_EQ(f.real(Keys::trackingStartDate), 1.0e9);

    // An empty history fills zeros and sets no start.
    StatsFixture fresh(GetParam());
    fresh.stats().bootstrapIfNeeded({});
    EXPECT_EQ(fresh.integer(Keys::totalTranscriptions), 0);
    EXPECT_TRUE(fresh.defaults().boolValue(Keys::bootstrapped));
    EXPECT_FALSE(fresh.defaults().contains(Keys::trackingStartDate));
    EXPECT_EQ(fresh.stats().daysTracked(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, CumulativeStatsInZone, ::testing::ValuesIn(kZones), [](const ::testing::TestParamInfo<QByteArray>& zone) {
        return QString::fromLatin1(zone.param).replace(QLatin1Char('/'), QLatin1Char('_')).toStdString();
    });

// Days that are not 24 hours long: the day before is still "yesterday", and a day is one tracked day.
TEST(CumulativeStats, DaylightSavingDaysAreOneDayEach) {
    struct Case {
        const char* zone;
        QDateTime first;  // local times of the zone
        QDateTime second;
        qint64 streak;
        qint64 daysTracked;
    };
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone saoPaulo("America/Sao_Paulo");
    const Case cases[] = {
        // Berlin's 29 March 2026 has 23 hours: 00:30 on the 30th is 23 hours after 00:30 on the 29th.
        {"Europe/Berlin", at(berlin, 2026, 3, 29, 0, 30), at(berlin, 2026, 3, 30, 0, 30), 2, 2},
        // 25 October 2026 has 25 hours: at 23:30 that day, 24 hours ago was still the same day...
        {"Europe/Berlin", at(berlin, 2026, 10, 24, 12), at(berlin, 2026, 10, 25, 23, 30), 2, 2},
        // ...and 24 h 40 min pass between its first and last minutes.
        {"Europe/Berlin", at(berlin, 2026, 10, 25, 0, 10), at(berlin, 2026, 10, 25, 23, 50), 1, 1},
        // São Paulo's 4 November 2018 began at 01:00 and had 23 hours.
        {"America/Sao_Paulo", at(saoPaulo, 2018, 11, 3, 23, 30), at(saoPaulo, 2018, 11, 4, 1), 2, 2},
        {"America/Sao_Paulo", at(saoPaulo, 2018, 11, 4, 1), at(saoPaulo, 2018, 11, 5, 0), 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.second.toString(Qt::ISODate).toStdString());
        StatsFixture f(c.zone);
        f.setNow(c.first);
        f.stats().record(5, 2.0);
        f.setNow(c.second);
        f.stats().record(5, 2.0);
        EXPECT_EQ(f.integer(Keys::currentStreak), c.streak);
        EXPECT_EQ(f.stats().daysTracked(), c.daysTracked);
    }
}

TEST(CumulativeStats, TheZoneOfEachDictationDecidesItsDay) {
    StatsFixture f("UTC");
    f.setNow(2026, 1, 15, 23, 30);
    f.stats().record(5, 2.0);
    // An hour later the user is in Kiritimati (UTC+14): it is the afternoon of the 16th there.
    f.setNow(2026, 1, 16, 0, 30);
    f.statsIn("Pacific/Kiritimati").record(5, 2.0);
    EXPECT_EQ(f.text(Keys::lastActiveDay), QStringLiteral("2026-01-16"));
    EXPECT_EQ(f.integer(Keys::currentStreak), 2);
    // Another hour on, in São Paulo (UTC−3) it is the evening of the 15th again: no negative figure.
    f.setNow(2026, 1, 16, 1, 30);
    f.statsIn("America/Sao_Paulo").record(5, 2.0);
    EXPECT_EQ(f.text(Keys::lastActiveDay), QStringLiteral("2026-01-15"));
    EXPECT_EQ(f.integer(Keys::currentStreak), 1);
    EXPECT_EQ(f.statsIn("America/Sao_Paulo").daysTracked(), 1);
    EXPECT_EQ(f.statsIn("Pacific/Kiritimati").daysTracked(), 1);
}

TEST(CumulativeStats, DerivedFigures) {
    struct Case {
        qint64 count;
        qint64 words;
        double seconds;
        double timeSaved;
        double speedMultiplier;
        qint64 averageWPM;
        double averageSession;
    };
    const Case cases[] = {
        {0, 0, 0.0, 0.0, 0.0, 0, 0.0},
        {1, 100, 90.0, 100.0 / 35 * 60 - 90, 100.0 / 35 * 60 / 90, 66, 90.0},  // 66.67 words a minute
        {2, 35, 60.0, 0.0, 1.0, 35, 30.0},                                     // typing speed: nothing saved
        {2, 35, 120.0, 0.0, 0.5, 17, 60.0},                                    // slower: still nothing, never less
        {3, 50, 0.0, 50.0 / 35 * 60, 0.0, 0, 0.0},                             // retries of unreadable audio
        {700, 700, 300.0, 900.0, 4.0, 140, 300.0 / 700},
    };
    for (const Case& c : cases) {
        StatsFixture f("UTC");
        f.defaults().setValues(
            {{Keys::totalTranscriptions, c.count}, {Keys::totalWords, c.words}, {Keys::totalRecordingTime, c.seconds}});
        const CumulativeStats stats = f.stats();
        SCOPED_TRACE(std::to_string(c.words) + " words in " + std::to_string(c.seconds) + " s");
        EXPECT_NEAR(stats.timeSaved(), c.timeSaved, 1e-9);
        EXPECT_NEAR(stats.speedMultiplier(), c.speedMultiplier, 1e-9);
        EXPECT_EQ(stats.averageWPM(), c.averageWPM);
        EXPECT_NEAR(stats.averageSessionDuration(), c.averageSession, 1e-9);
    }
}

TEST(CumulativeStats, SumsStayAtTheLimitsAndBadLengthsCountAsNothing) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    StatsFixture f("UTC");
    f.defaults().setValues({{Keys::totalTranscriptions, kMax},
                            {Keys::totalWords, kMax - 2},
                            {Keys::totalRecordingTime, std::numeric_limits<double>::max()},
                            {Keys::currentStreak, kMax},
                            {Keys::lastActiveDay, QStringLiteral("2026-01-14")}});
    f.stats().record(10, 1.0e308);
    EXPECT_EQ(f.integer(Keys::totalTranscriptions), kMax);
    EXPECT_EQ(f.integer(Keys::totalWords), kMax);
    EXPECT_EQ(f.real(Keys::totalRecordingTime), std::numeric_limits<double>::max());
    EXPECT_EQ(f.integer(Keys::currentStreak), kMax);
    EXPECT_EQ(f.stats().averageWPM(), 0);  // max words over max seconds

    StatsFixture g("UTC");
    g.stats().record(7, qQNaN());
    g.stats().record(7, -4.0);
    EXPECT_EQ(g.integer(Keys::totalTranscriptions), 2);
    EXPECT_EQ(g.real(Keys::totalRecordingTime), 0.0);
    EXPECT_EQ(g.real(Keys::longestSession), 0.0);
    g.defaults().setDouble(Keys::totalRecordingTime, 1.0e-300);  // a tiny recording time
    EXPECT_EQ(g.stats().averageWPM(), kMax);
}

TEST(CumulativeStats, OneDictationIsOneSaveOfTheSettings) {
    StatsFixture f("UTC");
    f.stats().record(3, 1.0);
    int notices = 0;
    // The first observer of a changed counter already finds the whole dictation on disk.
    QObject::connect(&f.defaults(), &UserDefaults::valueChanged, [&](const QString&) {
        const UserDefaults onDisk(f.path());
        EXPECT_EQ(onDisk.integer(Keys::totalTranscriptions), 2);
        EXPECT_EQ(onDisk.integer(Keys::totalWords), 8);
        EXPECT_EQ(onDisk.doubleValue(Keys::totalRecordingTime), 3.0);
        ++notices;
    });
    f.stats().record(5, 2.0);
    EXPECT_GT(notices, 0);
}
