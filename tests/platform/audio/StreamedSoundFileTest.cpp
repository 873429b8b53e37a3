// Recordings read while they play: a piece at a time from wherever the player is, whatever the length.
#include "audio/SoundTestFiles.h"
#include "platform/audio/AudioFiles.h"
#include "platform/audio/StreamedSoundFile.h"
#include "support/PeakMemory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kRate = 16000;

// A ramp whose every sample tells where it is: frame i holds (i mod 1000) / 1000 - 0.5.
float rampAt(std::size_t frame) {
    return static_cast<float>(frame % 1000) / 1000.0F - 0.5F;
}

class StreamedSoundFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

// Frames come from wherever they are asked for, forwards, backwards or after a jump, as the file holds
// them; the length is what the file states.
TEST_F(StreamedSoundFileTest, ServesTheFramesAskedForFromAnyPlace) {
    constexpr std::size_t kFrames = 3 * kRate;
    std::vector<float> ramp(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        ramp[i] = rampAt(i);
    }
    ASSERT_TRUE(SoundTestFiles::writeSamples(path("ramp.wav"), kRate, 1, ramp, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    auto opened = StreamedSoundFile::open(path("ramp.wav"));
    ASSERT_TRUE(opened) << opened.error().description().toStdString();
    StreamedSoundFile& sound = *opened.value();
    EXPECT_EQ(sound.frames(), kFrames);
    EXPECT_EQ(sound.sampleRate(), static_cast<std::uint32_t>(kRate));
    EXPECT_EQ(sound.channels(), 1u);

    const std::size_t places[] = {0, 100, 37'000, 12'345, 12'345 + 500, kFrames - 10, 5};
    for (const std::size_t place : places) {
        SCOPED_TRACE(place);
        std::size_t count = 2000;
        const float* samples = sound.framesAt(place, count);
        ASSERT_GE(count, 1u);
        EXPECT_LE(count, std::min<std::size_t>(2000, kFrames - place));
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_FLOAT_EQ(samples[i], rampAt(place + i)) << "frame " << place + i;
        }
    }
}

// A recording cut short (its header states two seconds, one is there) plays what it holds, to its end.
TEST_F(StreamedSoundFileTest, ARecordingCutShortPlaysWhatItHolds) {
    QByteArray bytes = SoundTestFiles::wavHeader(2 * kRate * 2);
    for (int i = 0; i < kRate; ++i) {
        const auto sample = static_cast<std::int16_t>(8000);
        bytes.append(static_cast<char>(sample & 0xFF)).append(static_cast<char>((sample >> 8) & 0xFF));
    }
    ASSERT_TRUE(SoundTestFiles::writeBytes(path("short.wav"), bytes));
    auto opened = StreamedSoundFile::open(path("short.wav"));
    ASSERT_TRUE(opened);
    StreamedSoundFile& sound = *opened.value();
    ASSERT_EQ(sound.frames(), static_cast<std::size_t>(kRate));
    for (const std::size_t place : {std::size_t(kRate / 2), std::size_t(kRate - 100)}) {
        std::size_t count = 1000;
        const float* samples = sound.framesAt(place, count);
        ASSERT_EQ(count, std::min<std::size_t>(1000, kRate - place));
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_NEAR(samples[i], 8000.0F / 32768.0F, 1e-4) << place + i;
        }
    }
}

// An M4A (as conversion leaves every dictation) is read the same way, from its middle as well.
TEST_F(StreamedSoundFileTest, ReadsAnM4AFromAnyPlace) {
    ASSERT_TRUE(SoundTestFiles::writeTone(path("tone.wav"), kRate, 4 * kRate));
    ASSERT_TRUE(AudioFiles::exportM4A(path("tone.wav"), path("tone.m4a")));
    auto opened = StreamedSoundFile::open(path("tone.m4a"));
    ASSERT_TRUE(opened) << opened.error().description().toStdString();
    StreamedSoundFile& sound = *opened.value();
    EXPECT_NEAR(static_cast<double>(sound.frames()), 4.0 * kRate, 0.05 * kRate);
    for (const std::size_t place : {std::size_t(2 * kRate), std::size_t(kRate / 2), std::size_t(3 * kRate)}) {
        SCOPED_TRACE(place);
        std::size_t count = 1600;
        const float* samples = sound.framesAt(place, count);
        double squares = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double sample = samples[i];
            squares += sample * sample;
        }
        // The tone at half scale: a loudness (root mean square) of about 0.35.
        EXPECT_NEAR(std::sqrt(squares / static_cast<double>(count)), 0.35, 0.05);
    }
}

// A WAV header over 2 GB of samples (sparse on the disk: 18.6 hours of silence) opens at once and plays
// from its end as from its start, holding no more than a piece of it.
TEST_F(StreamedSoundFileTest, AFileOfManyHoursIsReadAPieceAtATime) {
    const QString huge = path("huge.wav");
    ASSERT_TRUE(SoundTestFiles::writeBytes(huge, SoundTestFiles::wavHeader(0xFFFFFFFF)));
    QFile file(huge);
    ASSERT_TRUE(file.resize(qint64(2) << 30));
    const qint64 before = peakResidentBytes();

    auto opened = StreamedSoundFile::open(huge);
    ASSERT_TRUE(opened) << opened.error().description().toStdString();
    StreamedSoundFile& sound = *opened.value();
    EXPECT_GT(sound.duration(), 18 * 3600.0);
    for (const std::size_t place : {sound.frames() - 50'000, std::size_t(0), sound.frames() / 2}) {
        std::size_t count = StreamedSoundFile::kChunkFrames;
        const float* samples = sound.framesAt(place, count);
        ASSERT_EQ(count, StreamedSoundFile::kChunkFrames);
        EXPECT_EQ(samples[0], 0.0F);
    }
    EXPECT_LT(peakResidentBytes() - before, 64 * 1024 * 1024);
}

}  // namespace
