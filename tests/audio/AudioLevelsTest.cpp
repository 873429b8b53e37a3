#include "audio/AudioLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

TEST(AudioLevels, MeasuresRmsAndPeakOverAllChannels) {
    std::vector<float> sine(4800);
    for (std::size_t i = 0; i < sine.size(); ++i) {
        sine[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 48000.0));
    }
    struct Case {
        const char* name;
        std::vector<float> samples;
        std::size_t channels;
        float averageDb;
        float peakDb;
    };
    const Case cases[] = {
        {"silence reads the -120 dB floor", std::vector<float>(512, 0.0f), 1, -120.0f, -120.0f},
        {"full-scale square", {1.0f, -1.0f, 1.0f, -1.0f}, 1, 0.0f, 0.0f},
        {"full-scale sine", sine, 1, -3.0103f, 0.0f},
        // One loud channel and one silent one: the RMS is over both, the peak the loud one's.
        {"stereo with one silent channel", {0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f}, 2, -9.0309f, -6.0206f},
        {"a negative peak counts by its size", {0.1f, -0.8f, 0.1f, 0.1f}, 1, -7.7599f, -1.9382f},
    };
    for (const Case& c : cases) {
        const auto levels = AudioLevels::measure(c.samples.data(), c.channels, c.samples.size() / c.channels);
        ASSERT_TRUE(levels) << c.name;
        EXPECT_NEAR(levels->averagePowerDb, c.averageDb, 0.001f) << c.name;
        EXPECT_NEAR(levels->peakPowerDb, c.peakDb, 0.001f) << c.name;
    }
}

TEST(AudioLevels, EmptyBlockLeavesTheLastReading) {
    const std::vector<float> block(8, 0.5f);
    EXPECT_FALSE(AudioLevels::measure(nullptr, 2, 4));
    EXPECT_FALSE(AudioLevels::measure(block.data(), 2, 0));
    EXPECT_FALSE(AudioLevels::measure(block.data(), 0, 4));
    EXPECT_EQ(AudioLevels{}, (AudioLevels{-160.0f, -160.0f}));
}
