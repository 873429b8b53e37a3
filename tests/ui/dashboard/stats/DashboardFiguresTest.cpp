#include "platform/base/UserDefaults.h"
#include "support/FakeClock.h"
#include "ui/dashboard/stats/CumulativeStats.h"
#include "ui/dashboard/stats/DashboardFormat.h"
#include "ui/dashboard/stats/DashboardMetrics.h"
#include "ui/dashboard/stats/Milestones.h"
#include "ui/dashboard/stats/RelativeTimeFormatter.h"
#include "ui/dashboard/stats/StoryFigures.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtNumeric>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using Keys = CumulativeStats::Keys;

TEST(DashboardFigures, NumbersGroupWithCommasInEveryLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // which groups with "."
    const std::pair<qint64, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234, "1,234"},
        {1234567, "1,234,567"},
        {-1234567, "-1,234,567"},
        {std::numeric_limits<qint64>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(DashboardFormat::number(value), QString::fromLatin1(text)) << value;
    }
    QLocale::setDefault(saved);
}

TEST(DashboardFigures, Durations) {
    const std::pair<double, const char*> cases[] = {
        {0, "0s"},         {45.9, "45s"},   {59.9, "59s"},   {60, "1m 0s"},   {125, "2m 5s"},
        {3599, "59m 59s"}, {3600, "1h 0m"}, {3725, "1h 2m"}, {4000, "1h 6m"}, {7322, "2h 2m"},
        {1200, "20m 0s"},  {-5, "0s"},      {qQNaN(), "0s"}, {qInf(), "0s"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(DashboardFormat::duration(seconds), QString::fromLatin1(text)) << seconds;
    }
}

// Reads a shown duration back: "1h 2m", "2m 5s", "45s".
double shownSeconds(const QString& text) {
    double total = 0;
    for (const QString& part : text.split(QLatin1Char(' '))) {
        const double value = part.chopped(1).toDouble();
        total += part.endsWith(QLatin1Char('h')) ? value * 3600 : part.endsWith(QLatin1Char('m')) ? value * 60 : value;
    }
    return total;
}

TEST(DashboardFigures, TheStorysFiguresAddUpAsShown) {
    struct Case {
        double typing;
        double dictated;
        const char* shown;  // typing − dictated = saved
    };
    const Case cases[] = {
        {10.3, 4.8, "10s - 4s = 6s"},
        {128.9, 55.7, "2m 8s - 55s = 1m 13s"},
        {1200, 300, "20m 0s - 5m 0s = 15m 0s"},
        {3.0 / 35 * 60, 10, "5s - 10s = 0s"},  // slower than typing: nothing saved, never less
        {300.5, 0, "5m 0s - 0s = 5m 0s"},
        // From an hour on the display keeps whole minutes.
        {4000, 400, "1h 6m - 6m 40s = 59m 20s"},
        {7800, 400, "2h 10m - 6m 0s = 2h 4m"},
        {7300, 3650, "2h 1m - 1h 0m = 1h 1m"},
        {qQNaN(), qInf(), "0s - 0s = 0s"},
    };
    for (const Case& c : cases) {
        const StoryFigures figures = StoryFigures::of(c.typing, c.dictated);
        EXPECT_EQ(figures.typing + QStringLiteral(" - ") + figures.dictated + QStringLiteral(" = ") + figures.saved,
                  QString::fromLatin1(c.shown))
            << c.typing << " and " << c.dictated;
    }
    // Whatever the times, what is shown adds up, and no figure is off by more than its display's unit.
    for (double typing = 0; typing < 3 * 3600; typing += 97.3) {
        for (double dictated = 0; dictated <= typing; dictated += 211.7) {
            const StoryFigures figures = StoryFigures::of(typing, dictated);
            const double shownTyping = shownSeconds(figures.typing);
            const double shownDictated = shownSeconds(figures.dictated);
            EXPECT_EQ(shownTyping - shownDictated, shownSeconds(figures.saved)) << typing << " and " << dictated;
            EXPECT_LT(typing - shownTyping, 60);
            EXPECT_LT(dictated - shownDictated, 60);
        }
    }
}

TEST(DashboardFigures, ChartAxisLabelsAndSpeedFactor) {
    const std::pair<double, const char*> minutes[] = {
        {0, "0s"}, {0.5, "30s"}, {0.2, "12s"}, {1, "1m"}, {1.99, "1m"}, {12.5, "12m"}, {qQNaN(), ""},
    };
    for (const auto& [value, text] : minutes) {
        EXPECT_EQ(DashboardFormat::chartMinutes(value), QString::fromLatin1(text)) << value;
    }
    EXPECT_EQ(DashboardFormat::factor(4.0), QStringLiteral("4.0\u00d7"));
    EXPECT_EQ(DashboardFormat::factor(1.1), QStringLiteral("1.1\u00d7"));
}

TEST(DashboardFigures, MetricsReadTheCountersAndAreZeroBeforeTheFirstDictation) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    FakeClock clock;
    const CumulativeStats stats(defaults, clock, QTimeZone::utc());

    // Stale words and seconds with no dictation counted (a hand-edited file) show as nothing.
    defaults.setValues(
        {{Keys::totalTranscriptions, qint64{0}}, {Keys::totalWords, qint64{500}}, {Keys::totalRecordingTime, 80.0}});
    const DashboardMetrics none = DashboardMetrics::calculate(stats);
    EXPECT_EQ(none.totalWords, 0);
    EXPECT_EQ(none.keystrokesSaved, 0);
    EXPECT_EQ(none.totalRecordingTime, 0.0);
    EXPECT_EQ(none.typingTime, 0.0);
    EXPECT_EQ(DashboardFormat::duration(none.averageSessionDuration), QStringLiteral("0s"));

    defaults.setValues({{Keys::totalTranscriptions, qint64{1234}},
                        {Keys::totalWords, qint64{100}},
                        {Keys::totalRecordingTime, 120.0}});
    const DashboardMetrics some = DashboardMetrics::calculate(stats);
    EXPECT_EQ(DashboardFormat::number(some.totalTranscriptions), QStringLiteral("1,234"));
    EXPECT_EQ(some.keystrokesSaved, 600);
    EXPECT_NEAR(some.typingTime, 100.0 / 35 * 60, 1e-9);
    EXPECT_EQ(some.averageWPM, 50);

    defaults.setInteger(Keys::totalWords, std::numeric_limits<qint64>::max() / 2);
    EXPECT_EQ(DashboardMetrics::calculate(stats).keystrokesSaved, std::numeric_limits<qint64>::max());
}

TEST(DashboardFigures, MilestonesCelebrateTheHighestReachedOnce) {
    struct Case {
        qint64 count;
        qint64 lastCelebrated;
        std::optional<qint64> celebrated;
    };
    const Case cases[] = {
        {0, 0, std::nullopt},  // the first dictation's entry: nothing counted yet
        {1, 0, 1},             // the second's: the first one is counted
        {1, 1, std::nullopt},  // never twice
        {9, 1, std::nullopt},
        {60, 1, 50},  // 10 passed while away is never shown
        {999, 500, std::nullopt},
        {1000, 500, 1000},
        {250000, 1000, std::nullopt},
        {5, 50, std::nullopt},  // after a reset, the milestones below the celebrated one stay done
        {-3, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Milestones::toCelebrate(c.count, c.lastCelebrated), c.celebrated)
            << c.count << " after " << c.lastCelebrated;
    }
}

TEST(DashboardFigures, RelativeTimeInTheLargestWholeUnit) {
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime now(QDate(2026, 3, 30), QTime(9, 0), berlin);
    struct Case {
        QDateTime moment;
        const char* text;
    };
    const Case cases[] = {
        {now, "0 sec. ago"},
        {now.addSecs(-12), "12 sec. ago"},
        {now.addSecs(-59), "59 sec. ago"},
        {now.addSecs(-3 * 60 - 59), "3 min. ago"},
        {now.addSecs(-2 * 3600 - 5), "2 hr. ago"},
        // Yesterday at 10:00 is not yet a day ago at 09:00.
        {QDateTime(QDate(2026, 3, 29), QTime(10, 0), berlin), "23 hr. ago"},
        {QDateTime(QDate(2026, 3, 29), QTime(9, 0), berlin), "1 day ago"},
        {now.addDays(-6), "6 days ago"},
        {now.addDays(-21), "3 wk. ago"},
        {now.addMonths(-5).addDays(-3), "5 mo. ago"},
        {now.addYears(-1), "1 yr. ago"},
        {now.addYears(-3).addMonths(-11), "3 yr. ago"},
        {now.addSecs(3 * 60), "in 3 min."},
        {now.addDays(2), "in 2 days"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RelativeTimeFormatter::string(c.moment, now, berlin), QString::fromUtf8(c.text))
            << c.moment.toString(Qt::ISODate).toStdString();
    }
    // The same time of day one calendar day on is a day, also across the 23-hour day of the clock change.
    EXPECT_EQ(RelativeTimeFormatter::string(QDateTime(QDate(2026, 3, 29), QTime(1, 0), berlin),
                                            QDateTime(QDate(2026, 3, 30), QTime(1, 0), berlin), berlin),
              QStringLiteral("1 day ago"));
}

// A view that shows an age wakes when its words change, not before and not much later: each second under a
// minute, then at the next whole minute, hour, calendar day or month of the age.
TEST(DashboardFigures, RelativeTimeChangesNextAtItsNextWholeUnit) {
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime now(QDate(2026, 3, 30), QTime(9, 0), berlin);
    struct Case {
        const char* what;
        QDateTime moment;
        QDateTime next;
        bool wordsChange = true;  // an age in weeks is looked at again each day, and changes every seventh
    };
    const Case cases[] = {
        {"just now", now, now.addSecs(1)},
        {"12 s", now.addSecs(-12), now.addSecs(1)},
        {"59 s, then a minute", now.addSecs(-59), now.addSecs(1)},
        {"3 min 20 s", now.addSecs(-200), now.addSecs(40)},
        {"59 min 30 s, then an hour", now.addSecs(-3570), now.addSecs(30)},
        {"2 h 5 s", now.addSecs(-7205), now.addSecs(3595)},
        // Yesterday at 10:00: 23 hours, and a day at 10:00 today, before the next whole hour would end.
        {"23 h", QDateTime(QDate(2026, 3, 29), QTime(10, 0), berlin),
         QDateTime(QDate(2026, 3, 30), QTime(10, 0), berlin)},
        {"2 days", now.addDays(-2).addSecs(-60), now.addDays(1).addSecs(-60)},
        {"3 weeks: each day", now.addDays(-21), now.addDays(1), false},
        {"5 months", now.addMonths(-5).addDays(-3), now.addMonths(1).addDays(-3)},
        {"in 3 min: when less than 3 min are left", now.addSecs(3 * 60 + 10), now.addSecs(10).addMSecs(1)},
        {"in 20 s", now.addSecs(20), now.addMSecs(1)},
    };
    for (const Case& c : cases) {
        const QDateTime next = RelativeTimeFormatter::nextChange(c.moment, now, berlin);
        EXPECT_EQ(next, c.next) << c.what << ": " << next.toString(Qt::ISODate).toStdString();
        // Just before it, the words are still those of now; at it, they have changed.
        EXPECT_EQ(RelativeTimeFormatter::string(c.moment, next.addMSecs(-1), berlin),
                  RelativeTimeFormatter::string(c.moment, now, berlin))
            << c.what;
        EXPECT_EQ(RelativeTimeFormatter::string(c.moment, next, berlin) !=
                      RelativeTimeFormatter::string(c.moment, now, berlin),
                  c.wordsChange)
            << c.what;
    }
}

// The words follow the locale as the desktop's formatters write them; the C locale (no language set, as
// in this test) reads as American English.
TEST(DashboardFigures, RelativeTimeInTheWordsOfTheLocale) {
    const QTimeZone zone = QTimeZone::utc();
    const QDateTime now(QDate(2026, 3, 30), QTime(9, 0), zone);
    struct Case {
        const char* locale;
        QDateTime moment;
        const char* text;
    };
    const Case cases[] = {
        {"C", now.addSecs(-3 * 60), "3 min. ago"},
        {"en_US", now.addDays(-1), "1 day ago"},
        {"en_GB", now.addSecs(-3 * 60), "3 min ago"},
        {"de_DE", now.addSecs(-3 * 60), "vor 3 Min."},
        {"de_DE", now.addDays(-2), "vor 2 Tagen"},
        {"de_DE", now.addSecs(3 * 60), "in 3 Min."},
        {"fr_FR", now.addSecs(-2 * 3600), "il y a 2\u00a0h"},  // a no-break space, as French sets it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RelativeTimeFormatter::string(c.moment, now, zone, QLocale(QString::fromLatin1(c.locale))),
                  QString::fromUtf8(c.text))
            << c.locale;
    }
}
