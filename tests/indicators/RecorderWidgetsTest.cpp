/*
 * Checks the small widgets that show a recorder's levels, progress and rest, partly through static
 * functions that turn a level, height or time into a plain result, partly through live instances.
 * Time comes from a FakeClock that the tests advance by hand, so nothing here sleeps, and its
 * pending count reveals a timer left behind. Bar heights have a target and a current value;
 * settle() is called before current heights are compared after a change. The processing and
 * resting displays must tick only between show() and hide().
 */
#include "indicators/AudioVisualizer.h"
#include "indicators/ProcessingStatusDisplay.h"
#include "indicators/ProgressAnimation.h"
#include "indicators/RecorderStatusDisplay.h"
#include "indicators/StaticVisualizer.h"
#include "support/FakeClock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

TEST(AudioVisualizer, WeighsTheBarsTowardsTheMiddle) {
    struct Case {
        int bar;
        double weight;
    };
    // The curve peaks between bars 8 and 9, so no bar reaches 1; the outer bars differ.
    for (const Case c : {Case{0, 0.575}, Case{8, 0.975}, Case{9, 0.975}, Case{16, 0.625}}) {
        EXPECT_NEAR(AudioVisualizer::weight(c.bar), c.weight, 1e-12) << "bar " << c.bar;
    }
}

TEST(AudioVisualizer, TurnsTheMeterIntoADisplayLevel) {
    struct Case {
        double averagePower;
        bool active;
        double level;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Readings outside 0 to 1 are clamped, and the power of 0.7 lifts the quieter ones between:
    // 0.5 becomes about 0.616. NaN has its own case because it compares false with every number
    // and can slip through a plain clamp. An inactive meter gives 0 whatever the reading.
    for (const Case c : {Case{1.5, true, 1.0}, Case{1.0, true, 1.0}, Case{0.5, true, std::pow(0.5, 0.7)},
                         Case{-0.2, true, 0.0}, Case{nan, true, 0.0}, Case{0.8, false, 0.0}}) {
        EXPECT_DOUBLE_EQ(AudioVisualizer::displayLevel(c.averagePower, c.active), c.level)
            << c.averagePower << (c.active ? " active" : " inactive");
    }
}

TEST(AudioVisualizer, AFullLevelAtTheWobblesPeakStaysUnderTheTallestBar) {
    // Bar 8's wobble peaks where 8t + 3.2 = π/2.
    const double t = (std::numbers::pi / 2 - 0.4 * 8) / 8;
    const auto heights = AudioVisualizer::waveHeights(1.0, t);
    // At its peak the wobble takes nothing away, so only the weight lowers the bar: 4 + 24 * 0.975
    // = 27.4.
    EXPECT_NEAR(heights[8], 4 + 24 * 0.975, 1e-9);
    for (const double h : heights) {
        EXPECT_GE(h, AudioVisualizer::kMinHeight);
        EXPECT_LT(h, AudioVisualizer::kMaxHeight);
    }
    for (const double h : AudioVisualizer::waveHeights(0.0, t)) {
        EXPECT_EQ(h, AudioVisualizer::kMinHeight) << "silence leaves every bar at the bottom";
    }
}

TEST(AudioVisualizer, MovesOnlyWhenTheMeterChangesAndDropsWhenInactive) {
    FakeClock clock;
    AudioVisualizer bars(Qt::white, clock);
    for (const double h : bars.heights()) {
        EXPECT_EQ(h, AudioVisualizer::kMinHeight) << "a fresh widget starts at the bottom";
    }
    bars.setAudioMeter({0.6, 0.7});
    // The targets change as soon as a reading arrives, so they can be compared without settling
    // the bars first.
    const auto first = bars.targetHeights();
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 10.0);

    clock.advanceSeconds(0.05);  // the wobble would move the bars, had the meter changed
    bars.setAudioMeter({0.6, 0.7});
    EXPECT_EQ(bars.targetHeights(), first) << "an equal reading leaves the bars where they are";

    bars.setActive(false);
    bars.settle();
    for (const double h : bars.heights()) {
        EXPECT_EQ(h, AudioVisualizer::kMinHeight);
    }
    // A nearly full reading, so bars that still listened while inactive would clearly leave the
    // bottom.
    bars.setAudioMeter({0.9, 1.0});
    bars.settle();
    for (const double h : bars.heights()) {
        EXPECT_EQ(h, AudioVisualizer::kMinHeight) << "an inactive widget ignores the level";
    }
}

TEST(RecorderStatusDisplay, ScalesTheBarsToTheStripTheyHangIn) {
    struct Case {
        std::optional<double> height;
        double factor;
    };
    // The cases fit a straight line from 0 at height 8 to 1 at height 33, clamped above: 24 gives
    // (24 - 8) / 25 = 0.64, and 40 stays at 1. No height at all means full size.
    for (const Case c : {Case{std::nullopt, 1.0}, Case{33.0, 1.0}, Case{40.0, 1.0}, Case{24.0, 0.64}, Case{8.0, 0.0}}) {
        EXPECT_NEAR(RecorderStatusDisplay::stripFactor(c.height), c.factor, 1e-12) << c.height.value_or(-1);
    }
}

TEST(RecorderStatusDisplay, PicksItsWidgetByTheStateAndStartsEveryRecordingAtTheBottom) {
    FakeClock clock;
    RecorderStatusDisplay display(clock);
    display.resize(120, 22);
    struct Case {
        RecordingState state;
        RecorderStatusDisplay::Content content;
    };
    for (const Case c : {Case{RecordingState::recording, RecorderStatusDisplay::Content::levels},
                         Case{RecordingState::transcribing, RecorderStatusDisplay::Content::processing},
                         Case{RecordingState::busy, RecorderStatusDisplay::Content::resting},
                         Case{RecordingState::idle, RecorderStatusDisplay::Content::resting}}) {
        display.setCurrentState(c.state);
        EXPECT_EQ(display.content(), c.content) << recordingStateName(c.state).toStdString();
    }

    // The loop above ended in idle, so this enters recording anew. Bar 8 is raised above 10 first;
    // otherwise bars carried over into the next recording could not be told from fresh ones.
    display.setCurrentState(RecordingState::recording);
    display.setAudioMeter({0.8, 0.9});
    display.settle();
    ASSERT_NE(display.levels(), nullptr);
    EXPECT_GT(display.levels()->heights()[8], 10.0);
    display.setCurrentState(RecordingState::transcribing);
    display.setCurrentState(RecordingState::recording);
    // levels() is asked for again, because the widget seen before the change of state may be gone.
    ASSERT_NE(display.levels(), nullptr);
    for (const double h : display.levels()->heights()) {
        EXPECT_EQ(h, AudioVisualizer::kMinHeight) << "the next recording gets fresh bars";
    }
}

// Counted as the notch counts a recording, minutes and seconds from the first second.
TEST(ProcessingStatusDisplay, CountsWholeSecondsThenMinutes) {
    const QDateTime start(QDate(2026, 1, 15), QTime(9, 0), QTimeZone::utc());
    struct Case {
        qint64 msAfterStart;
        const char* text;
    };
    // A time before the start counts as zero, and parts of a second are cut off, not rounded:
    // 59,900 ms is still 0:59. Minutes run on past an hour, so 3,725,000 ms is 62 * 60 + 5 seconds
    // and reads 62:05.
    for (const Case c :
         {Case{-400, "0:00"}, Case{0, "0:00"}, Case{4'000, "0:04"}, Case{59'900, "0:59"}, Case{60'000, "1:00"},
          Case{75'000, "1:15"},
          Case{725'000, "12:05"}, Case{3'725'000, "62:05"}, Case{4'500'000, "75:00"}}) {
        EXPECT_EQ(ProcessingStatusDisplay::elapsedText(start, start.addMSecs(c.msAfterStart)), QString(c.text))
            << c.msAfterStart;
    }
}

TEST(ProcessingStatusDisplay, TicksOnlyWhileShownAndKeepsCountingThroughTheWarmUp) {
    FakeClock clock;
    // The start lies 12 seconds before the clock's present time, so the counter reads 0:12 at once
    // and 0:15 after the advance of 3 seconds.
    ProcessingStatusDisplay status(Qt::white, true, clock.wallNow().addSecs(-12), clock);
    status.resize(120, 22);
    EXPECT_EQ(status.label(), QStringLiteral("Warming up"));
    EXPECT_EQ(status.elapsedText(), QStringLiteral("0:12"));
    EXPECT_FALSE(status.isTicking()) << "nothing ticks for a widget nobody sees";

    status.show();
    clock.advanceSeconds(3);
    EXPECT_EQ(status.elapsedText(), QStringLiteral("0:15"));
    status.setLoadingModel(false);
    EXPECT_EQ(status.label(), QStringLiteral("Transcribing"));
    EXPECT_EQ(status.elapsedText(), QStringLiteral("0:15")) << "the counter goes on from the same start";

    status.hide();
    EXPECT_FALSE(status.isTicking());
    EXPECT_EQ(clock.pendingCount(), 0U) << "a hidden display leaves nothing scheduled";

    ProcessingStatusDisplay noStart(Qt::white, false, std::nullopt, clock);
    EXPECT_TRUE(noStart.elapsedText().isEmpty()) << "without a start date: the label and the dots only";
}

TEST(ProgressAnimation, LightsOneToAllDotsThenGoesDim) {
    // One cycle is seven steps of 0.18, or 1.26 in all: 0 to 5, then -1 for the dim step. The
    // eighth entry, at 7.5 * 0.18 = 1.35, shows that the cycle starts over at 0.
    const int expected[] = {0, 1, 2, 3, 4, 5, -1, 0};
    for (int step = 0; step < 8; ++step) {
        // Halfway through each step, so that rounding cannot cross a boundary.
        EXPECT_EQ(ProgressAnimation::activeDot((step + 0.5) * 0.18, 0.18, 5), expected[step]) << "step " << step;
    }
}

TEST(StaticVisualizer, BreathesBetweenThreeAndSixOnlyWhileShown) {
    for (int i = 0; i < 17; ++i) {
        // Steps of 0.37 sample each bar at 14 uneven moments up to 4.81, rather than at round
        // times only.
        for (double t = 0; t < 5; t += 0.37) {
            const double h = StaticVisualizer::barHeight(i, t);
            EXPECT_GE(h, 3.0);
            EXPECT_LE(h, 6.0);
        }
    }
    FakeClock clock;
    StaticVisualizer rest(17, 3.5, 2.5, Qt::white, clock);
    rest.resize(120, 22);
    EXPECT_FALSE(rest.isTicking());
    rest.show();
    EXPECT_TRUE(rest.isTicking());
    // A copy taken before the clock moves. The vectors differ as soon as one bar does, so the
    // later check does not ask every bar to change.
    const std::vector<double> before = rest.heights();
    clock.advanceSeconds(0.5);
    rest.settle();
    EXPECT_NE(rest.heights(), before) << "twice a second the row takes new heights";
    rest.hide();
    // Hiding must also cancel the scheduled tick, not just ignore it when it fires.
    EXPECT_EQ(clock.pendingCount(), 0U);
}

}  // namespace
