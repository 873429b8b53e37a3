#include "audio/AudioMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

TEST(AudioMeter, MapsDecibelsOntoZeroToOne) {
    const std::pair<float, float> cases[] = {
        {-160.0f, 0.0f},        {-120.0f, 0.0f},
        {-60.5f, 0.0f},         {-60.0f, 0.0f},
        {-59.0f, 1.0f / 60.0f}, {-30.0f, 0.5f},
        {-6.0f, 0.9f},          {0.0f, 1.0f},
        {6.0f, 1.0f},           {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& [decibels, level] : cases) {
        EXPECT_FLOAT_EQ(AudioMeter::normalizedPower(decibels), level) << decibels;
    }
}

TEST(AudioMeter, QuietInputFlickersFaintly) {
    struct Case {
        const char* name;
        float averageDb;
        float peakDb;
        double draw;
        AudioMeter expected;
        bool drawn;
    };
    const double minus59 = static_cast<double>(1.0f / 60.0f);
    const double minus50 = static_cast<double>(10.0f / 60.0f);
    const Case cases[] = {
        {"silence", -120.0f, -120.0f, 0.025, {0.025, 1.3 * 0.025}, true},
        {"not yet running", -160.0f, -160.0f, 0.04, {0.04, 1.3 * 0.04}, true},
        {"a faint average keeps a louder peak", -59.0f, -50.0f, 0.04, {0.04, minus50}, true},
        {"the flicker never lowers a reading", -59.0f, -59.0f, 0.01, {minus59, minus59}, true},
        {"loud enough for no flicker", -30.0f, -10.0f, 0.04, {0.5, static_cast<double>(50.0f / 60.0f)}, false},
    };
    for (const Case& c : cases) {
        bool drawn = false;
        const AudioMeter meter = AudioMeter::fromLevels(c.averageDb, c.peakDb, [&](double low, double high) {
            drawn = true;
            EXPECT_EQ(low, 0.01);
            EXPECT_EQ(high, 0.04);
            return c.draw;
        });
        EXPECT_EQ(meter, c.expected) << c.name << ": got " << meter.averagePower << ", " << meter.peakPower;
        EXPECT_EQ(drawn, c.drawn) << c.name;
    }
}

TEST(AudioMeter, SystemRandomFlickerStaysInRangeAndChanges) {
    std::set<double> seen;
    for (int i = 0; i < 500; ++i) {
        const AudioMeter meter = AudioMeter::fromLevels(-120.0f, -120.0f);
        ASSERT_GE(meter.averagePower, 0.01);
        ASSERT_LE(meter.averagePower, 0.04);
        ASSERT_EQ(meter.peakPower, 1.3 * meter.averagePower);
        seen.insert(meter.averagePower);
    }
    EXPECT_GT(seen.size(), 490u);
}

TEST(AudioMeter, AudioPresenceIgnoresTheFlicker) {
    const std::pair<float, bool> cases[] = {
        {-59.0f, true},
        {-59.5f, false},
        {-60.0f, false},
        {-120.0f, false},
        {-160.0f, false},
        {-3.0f, true},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const auto& [decibels, heard] : cases) {
        EXPECT_EQ(AudioMeter::indicatesAudio(decibels), heard) << decibels;
    }
}

TEST(AudioMeter, NotRecordingIsExactlyZero) {
    EXPECT_EQ(AudioMeter{}, (AudioMeter{0.0, 0.0}));
    EXPECT_NE(AudioMeter{}, (AudioMeter{0.0, 0.01}));
}
