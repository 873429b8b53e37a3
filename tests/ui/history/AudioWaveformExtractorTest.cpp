#include "audio/SoundTestFiles.h"
#include "support/PeakMemory.h"
#include "ui/history/AudioWaveformExtractor.h"
#include "ui/history/LoadedRecording.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<float> constant(std::size_t count, float value) {
    return std::vector<float>(count, value);
}

std::vector<float> joined(std::vector<float> first, const std::vector<float>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(AudioWaveformExtractor, BarsAreWindowLoudnessScaledToTheLoudest) {
    struct Case {
        const char* name;
        std::vector<float> samples;
        int bars;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"RootMeanSquarePerWindow", {3, -4, 0, 0, 1, 1}, 3, {1.0F, 0.0F, 1.0F / std::sqrt(12.5F)}},
        {"SilenceStaysZero", constant(300, 0.0F), 3, {0, 0, 0}},
        {"FewerFramesThanBars", {0.5F, -0.25F}, 4, {1.0F, 0.5F, 0, 0}},
        // Seven frames in three bars: windows of two, and the seventh frame, however loud, does not count.
        {"TailPastTheLastWholeWindowIsLeftOut", {0.1F, 0.1F, 0.2F, 0.2F, 0.4F, 0.4F, 1.0F}, 3, {0.25F, 0.5F, 1.0F}},
        {"Empty", {}, 3, {}},
        {"NoBars", {1, 1}, 0, {}},
    };
    for (const Case& c : cases) {
        const std::vector<float> bars = AudioWaveformExtractor::bars(c.samples, c.bars);
        ASSERT_EQ(bars.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            EXPECT_NEAR(bars[i], c.expected[i], 1e-6) << c.name << " bar " << i;
        }
    }
}

class AudioWaveformFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

// A 48 kHz stereo file, loud in its first half: 150 bars of its mono mix at its own rate.
TEST_F(AudioWaveformFileTest, ReadsTheFilesMonoMixAtItsOwnRate) {
    const int rate = 48000;
    std::vector<float> stereo;
    for (int frame = 0; frame < rate; ++frame) {
        const float tone = static_cast<float>(std::sin(frame * 0.05));
        const float gain = frame < rate / 2 ? 0.8F : 0.1F;
        stereo.push_back(tone * gain);  // left
        stereo.push_back(0.0F);         // right: silent, so the mix halves the left
    }
    ASSERT_TRUE(SoundTestFiles::writeSamples(path("stereo.wav"), rate, 2, stereo));

    const std::vector<float> bars = AudioWaveformExtractor::extractSamples(path("stereo.wav"), 150);
    ASSERT_EQ(bars.size(), 150u);
    EXPECT_FLOAT_EQ(*std::max_element(bars.begin(), bars.end()), 1.0F);
    for (std::size_t i = 0; i < 74; ++i) {
        EXPECT_GT(bars[i], 0.9F) << i;
        EXPECT_LT(bars[i + 76], 0.2F) << i + 76;
    }
}

TEST_F(AudioWaveformFileTest, UnreadableFilesGiveNoBars) {
    ASSERT_TRUE(SoundTestFiles::writeBytes(path("header-only.wav"), SoundTestFiles::wavHeader(0)));
    ASSERT_TRUE(SoundTestFiles::writeBytes(path("text.wav"), QByteArray("not audio at all")));
    ASSERT_TRUE(SoundTestFiles::writeSamples(path("fine.wav"), 16000, 1, joined(constant(800, 0.5F), {})));
    EXPECT_TRUE(AudioWaveformExtractor::extractSamples(path("missing.wav"), 150).empty());
    EXPECT_TRUE(AudioWaveformExtractor::extractSamples(path("header-only.wav"), 150).empty());
    EXPECT_TRUE(AudioWaveformExtractor::extractSamples(path("text.wav"), 150).empty());
    EXPECT_TRUE(AudioWaveformExtractor::extractSamples(path("fine.wav"), 0).empty());
    EXPECT_EQ(AudioWaveformExtractor::extractSamples(path("fine.wav"), 150).size(), 150u);
}

// A recording past kReadWholeSeconds is sampled: an excerpt of each bar's window, still loud where it is
// loud. Twelve minutes of a tone, loud in the first half only.
TEST_F(AudioWaveformFileTest, ALongRecordingIsSampledBarByBar) {
    const int rate = 16000;
    const int seconds = static_cast<int>(AudioWaveformExtractor::kReadWholeSeconds) + 120;
    std::vector<float> tone(static_cast<std::size_t>(rate) * seconds);
    for (std::size_t frame = 0; frame < tone.size(); ++frame) {
        const float gain = frame < tone.size() / 2 ? 0.8F : 0.1F;
        tone[frame] = gain * static_cast<float>(std::sin(static_cast<double>(frame) * 0.05));
    }
    ASSERT_TRUE(SoundTestFiles::writeSamples(path("long.wav"), rate, 1, tone));
    tone = {};

    int asked = 0;
    const std::vector<float> bars =
        AudioWaveformExtractor::extractSamples(path("long.wav"), 150, [&asked] { return ++asked > 0; });
    ASSERT_EQ(bars.size(), 150u);
    for (std::size_t i = 0; i < 74; ++i) {
        EXPECT_GT(bars[i], 0.9F) << i;
        EXPECT_LT(bars[i + 76], 0.2F) << i + 76;
    }
    EXPECT_GE(asked, 150);

    // Given up as soon as nobody waits for it any more.
    EXPECT_TRUE(AudioWaveformExtractor::extractSamples(path("long.wav"), 150, [] { return false; }).empty());
}

// A WAV header over 2 GB of samples (18.6 hours, sparse on the disk), as once found in Recordings:
// opening it in History gives a player of its whole length and a waveform, holding a piece of it at a
// time (decoding it whole took more memory than there was and ended the app).
TEST_F(AudioWaveformFileTest, AFileOfManyHoursOpensWithoutBeingReadWhole) {
    const QString huge = path("huge.wav");
    ASSERT_TRUE(SoundTestFiles::writeBytes(huge, SoundTestFiles::wavHeader(0xFFFFFFFF)));
    QFile file(huge);
    ASSERT_TRUE(file.resize(qint64(2) << 30));
    const qint64 before = peakResidentBytes();

    const LoadedRecording loaded = LoadedRecording::load(huge, 150);

    ASSERT_NE(loaded.player, nullptr);
    EXPECT_GT(loaded.player->duration(), 18 * 3600.0);
    EXPECT_EQ(loaded.waveform, std::vector<float>(150, 0.0F));
    EXPECT_LT(peakResidentBytes() - before, 64 * 1024 * 1024);
}

}  // namespace
