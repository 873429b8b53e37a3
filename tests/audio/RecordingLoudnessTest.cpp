#include "SoundTestFiles.h"
#include "audio/AudioMeter.h"
#include "audio/RecordingLoudness.h"
#include "platform/audio/AudioFiles.h"
#include "support/Fixtures.h"
#include "support/RecordingSoundPrinter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

// Whether a recording held sound, by the recorder's own rule for its "No Audio Detected" warning: some 10 ms
// block whose RMS level the meter takes for audio (just above -60 dB full scale).

namespace {

constexpr int kLoudnessRate = 16000;

// `seconds` of zeros with a 400 Hz tone (a whole number of periods in every 10 ms block, so each block's
// RMS is exactly the tone's) of RMS `rmsDb` from `start` for `length` seconds.
std::vector<float> hummedTone(double seconds, double start, double length, double rmsDb, int rate = kLoudnessRate) {
    std::vector<float> samples(static_cast<std::size_t>(std::lround(seconds * rate)), 0.0f);
    const double amplitude = std::sqrt(2.0) * std::pow(10.0, rmsDb / 20.0);
    const auto first = static_cast<std::size_t>(std::lround(start * rate));
    const auto count = static_cast<std::size_t>(std::lround(length * rate));
    for (std::size_t i = first; i < std::min(samples.size(), first + count); ++i) {
        const double t = static_cast<double>(i - first) / rate;
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * 400.0 * t));
    }
    return samples;
}

TEST(RecordingLoudness, SamplesHoldSoundOnceABlockRisesToTheRecordersLevelForAudio) {
    // The cases stand either side of the level at which the recorder stops warning of no audio.
    ASSERT_FALSE(AudioMeter::indicatesAudio(-60.0f));
    ASSERT_TRUE(AudioMeter::indicatesAudio(-59.0f));
    struct Case {
        const char* name;
        std::vector<float> samples;
        int rate;
        RecordingSound expected;
    };
    const Case cases[] = {
        {"no samples at all", {}, kLoudnessRate, RecordingSound::silent},
        {"zeros, as a muted microphone gives", std::vector<float>(3 * kLoudnessRate, 0.0f), kLoudnessRate,
         RecordingSound::silent},
        {"a steady hum just under the level", hummedTone(3.0, 0.0, 3.0, -60.0), kLoudnessRate, RecordingSound::silent},
        {"a steady hum just over it", hummedTone(3.0, 0.0, 3.0, -59.0), kLoudnessRate, RecordingSound::audible},
        {"one block of sound in three seconds of zeros", hummedTone(3.0, 1.5, 0.01, -20.0), kLoudnessRate,
         RecordingSound::audible},
        {"sound only in a last block cut short", hummedTone(3.005, 3.0, 0.005, -20.0), kLoudnessRate,
         RecordingSound::audible},
        {"at 48 kHz, just over the level", hummedTone(1.0, 0.0, 1.0, -59.0, 48000), 48000, RecordingSound::audible},
        {"at 48 kHz, just under it", hummedTone(1.0, 0.0, 1.0, -60.0, 48000), 48000, RecordingSound::silent},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordingLoudness::ofSamples(c.samples.data(), c.samples.size(), c.rate), c.expected) << c.name;
    }
}

// Recordings as they are kept: the WAV a dictation records and the M4A it is converted to, of speech and of
// a muted microphone. What cannot be read tells nothing.
TEST(RecordingLoudness, FilesAreJudgedAsTheirSamplesAre) {
    ASSERT_FIXTURE(jfk, "speech/jfk.wav");
    QTemporaryDir dir;
    const auto path = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    ASSERT_TRUE(AudioFiles::exportM4A(jfk, path("speech.m4a")).ok());
    ASSERT_TRUE(
        SoundTestFiles::writeSamples(path("muted.wav"), kLoudnessRate, 1, std::vector<float>(3 * kLoudnessRate, 0.0f)));
    ASSERT_TRUE(AudioFiles::exportM4A(path("muted.wav"), path("muted.m4a")).ok());
    // Sound in one channel of a stereo recording at the sound card's rate.
    std::vector<float> stereo(2 * 48000, 0.0f);
    const std::vector<float> tone = hummedTone(1.0, 0.5, 0.1, -20.0, 48000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        stereo[2 * i] = tone[i];
    }
    ASSERT_TRUE(SoundTestFiles::writeSamples(path("stereo.wav"), 48000, 2, stereo));
    ASSERT_TRUE(SoundTestFiles::writeBytes(path("header-only.wav"), SoundTestFiles::wavHeader(0)));
    ASSERT_TRUE(SoundTestFiles::writeBytes(path("not-audio.wav"), QByteArray("not a recording at all")));
    struct Case {
        const char* name;
        QString path;
        RecordingSound expected;
    };
    const Case cases[] = {
        {"speech, as recorded", jfk, RecordingSound::audible},
        {"speech, as kept", path("speech.m4a"), RecordingSound::audible},
        {"a muted microphone, as recorded", path("muted.wav"), RecordingSound::silent},
        {"a muted microphone, as kept", path("muted.m4a"), RecordingSound::silent},
        {"sound in one channel of two", path("stereo.wav"), RecordingSound::audible},
        {"a recording that never got a sample", path("header-only.wav"), RecordingSound::silent},
        {"a file that is no recording", path("not-audio.wav"), RecordingSound::unknown},
        {"a recording that is gone", path("gone.m4a"), RecordingSound::unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordingLoudness::ofFile(c.path), c.expected) << c.name;
    }
}

}  // namespace
