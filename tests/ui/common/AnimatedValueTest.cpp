#include "support/FakeClock.h"
#include "ui/common/AnimatedValue.h"
#include "ui/common/MotionCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The values one animation takes, frame by frame, until it rests (or `limit` seconds pass).
std::vector<double> run(FakeClock& clock, AnimatedValue& value, double limit = 5.0) {
    std::vector<double> frames;
    QObject::connect(&value, &AnimatedValue::valueChanged, [&] { frames.push_back(value.value()); });
    for (double t = 0; t < limit && value.isMoving(); t += 0.05) {
        clock.advanceSeconds(0.05);
    }
    QObject::disconnect(&value, &AnimatedValue::valueChanged, nullptr, nullptr);
    return frames;
}

}  // namespace

TEST(AnimatedValue, SpringsRestAtTheirTargetAndThenNothingIsScheduled) {
    struct Case {
        const char* name;
        AnimatedValue::Spring spring;
        bool overshoots;
    };
    const Case cases[] = {
        {"needle", {1.0, 180.0, 28.0}, false},  // a little over critical damping
        {"bouncy", AnimatedValue::Spring::response(0.45, 0.65), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        AnimatedValue value(clock);
        value.animate(1.0, c.spring);
        EXPECT_EQ(clock.pendingCount(), 1U);
        const std::vector<double> frames = run(clock, value);
        ASSERT_FALSE(frames.empty());
        EXPECT_FALSE(value.isMoving());
        EXPECT_EQ(value.value(), 1.0);
        EXPECT_EQ(clock.pendingCount(), 0U) << "no frame is scheduled at rest";
        double highest = 0;
        for (double frame : frames) {
            highest = std::max(highest, frame);
        }
        EXPECT_EQ(highest > 1.0 + AnimatedValue::kRestDistance, c.overshoots) << highest;
    }
}

TEST(AnimatedValue, ARetargetedSpringCarriesOnFromWhereAndHowFastItWas) {
    FakeClock clock;
    AnimatedValue value(clock);
    value.animate(1.0, AnimatedValue::Spring{1.0, 180.0, 28.0});
    clock.advanceSeconds(0.1);
    const double position = value.value();
    const double speed = value.velocity();
    ASSERT_GT(speed, 0.0);
    value.animate(0.2, AnimatedValue::Spring{1.0, 180.0, 28.0});
    EXPECT_EQ(value.value(), position);
    EXPECT_EQ(value.velocity(), speed);
    clock.advanceSeconds(1.0 / 60);
    EXPECT_GT(value.value(), position) << "still moving up for a moment";
    run(clock, value);
    EXPECT_EQ(value.value(), 0.2);
}

TEST(AnimatedValue, TimedMovesFollowTheirCurveAfterTheirDelay) {
    FakeClock clock;
    AnimatedValue value(clock, 1.0);
    value.animate(0.0, AnimatedValue::Timing{0.8, MotionCurves::easeOut(), 0.4, false});
    clock.advanceSeconds(0.4);
    EXPECT_EQ(value.value(), 1.0) << "nothing moves during the delay";
    clock.advanceSeconds(0.4);
    // Frames come every sixtieth of a second: the value is where the curve was at the last one.
    const double expected = 1.0 - MotionCurves::easeOut().valueForProgress(0.5);
    EXPECT_NEAR(value.value(), expected, 0.03);
    clock.advanceSeconds(0.45);
    EXPECT_EQ(value.value(), 0.0);
    EXPECT_FALSE(value.isMoving());
    EXPECT_EQ(clock.pendingCount(), 0U);
}

TEST(AnimatedValue, ARepeatingMoveGoesBackAndForthUntilStopped) {
    FakeClock clock;
    AnimatedValue value(clock, 0.3);
    value.animate(1.0, AnimatedValue::Timing{2.0, MotionCurves::easeInOut(), 0.0, true});
    clock.advanceSeconds(2.0);
    EXPECT_NEAR(value.value(), 1.0, 0.01);
    clock.advanceSeconds(2.0);
    EXPECT_NEAR(value.value(), 0.3, 0.01);
    clock.advanceSeconds(1.0);
    EXPECT_TRUE(value.isMoving());
    value.stop();
    EXPECT_EQ(clock.pendingCount(), 0U);
    value.set(0.5);
    EXPECT_EQ(value.value(), 0.5);
    EXPECT_EQ(clock.pendingCount(), 0U);
}

TEST(AnimatedValue, ValuesMovingTogetherShareOneTimerAndSlowOnesStepOnItsBeat) {
    FakeClock clock;
    AnimatedValue needle(clock);
    AnimatedValue lamp(clock);
    AnimatedValue glow(clock);
    glow.setFramesPerStep(4);
    int glowSteps = 0;
    QObject::connect(&glow, &AnimatedValue::valueChanged, [&] { ++glowSteps; });
    needle.animate(1.0, AnimatedValue::Spring{1.0, 180.0, 28.0});
    lamp.animate(1.0, AnimatedValue::Timing{0.5, MotionCurves::easeOut(), 0.0, false});
    glow.animate(1.0, AnimatedValue::Timing{2.0, MotionCurves::easeInOut(), 0.0, true});
    EXPECT_EQ(clock.pendingCount(), 1U) << "one frame timer, however many values move";

    clock.advance(AnimatedValue::kFrameInterval * 3);
    EXPECT_GT(needle.value(), 0.0);
    EXPECT_GT(lamp.value(), 0.0);
    EXPECT_EQ(glowSteps, 0) << "a slow motion waits for its fourth frame";
    clock.advance(AnimatedValue::kFrameInterval);
    EXPECT_EQ(glowSteps, 1);
    clock.advance(AnimatedValue::kFrameInterval * 60);
    EXPECT_EQ(glowSteps, 16) << "15 steps a second";
    EXPECT_EQ(clock.pendingCount(), 1U);

    // Once the others rest the slow one's frames alone are scheduled; once it stops, nothing is.
    run(clock, needle);
    run(clock, lamp);
    EXPECT_EQ(clock.pendingCount(), 1U);
    glow.stop();
    EXPECT_EQ(clock.pendingCount(), 0U);
    needle.animate(0.0, AnimatedValue::Spring{1.0, 180.0, 28.0});
    EXPECT_EQ(clock.pendingCount(), 1U) << "the ticker starts again when something moves";
}
