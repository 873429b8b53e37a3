#include "platform/audio/AudioFiles.h"

#include "support/Fixtures.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs a generator (sox, ffmpeg) and answers whether it succeeded.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// ffmpeg's own test source: `seconds` of a 440 Hz tone at amplitude 1/8 on every channel, at any rate.
bool makeTone(const QString& path, int rate, int channels, double seconds, const QStringList& codec = {}) {
    QStringList arguments{QStringLiteral("-v"),
                          QStringLiteral("error"),
                          QStringLiteral("-y"),
                          QStringLiteral("-f"),
                          QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds)};
    if (channels == 2) {
        // Copied, not upmixed: ffmpeg's upmix would lower each side by 3 dB.
        arguments << QStringLiteral("-af") << QStringLiteral("pan=stereo|c0=c0|c1=c0");
    }
    return run(QStringLiteral("ffmpeg"), arguments + codec + QStringList{path});
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A RIFF/WAVE header for 16 kHz mono 16-bit PCM announcing `dataBytes` bytes of samples.
QByteArray wavHeader(std::uint32_t dataBytes) {
    QByteArray header;
    const auto le32 = [&header](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            header.append(static_cast<char>((value >> shift) & 0xFF));
        }
    };
    const auto le16 = [&header](std::uint16_t value) {
        header.append(static_cast<char>(value & 0xFF));
        header.append(static_cast<char>(value >> 8));
    };
    header.append("RIFF");
    le32(36 + dataBytes);
    header.append("WAVEfmt ");
    le32(16);
    le16(1);
    le16(1);
    le32(16000);
    le32(32000);
    le16(2);
    le16(16);
    header.append("data");
    le32(dataBytes);
    return header;
}

// Samples of the fixture as stored: 16-bit little-endian after its "data" chunk header.
std::vector<std::int16_t> wavSamples(const QByteArray& file) {
    const qsizetype data = file.indexOf("data");
    std::vector<std::int16_t> samples;
    for (qsizetype i = data + 8; i + 1 < file.size(); i += 2) {
        const auto lo = static_cast<std::uint8_t>(file[i]);
        const auto hi = static_cast<std::uint8_t>(file[i + 1]);
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8))));
    }
    return samples;
}

// A file name as a test name: letters and digits only.
std::string caseName(const char* file) {
    std::string name;
    for (const char* c = file; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
            name += *c;
        }
    }
    return name;
}

float peak(const std::vector<float>& samples) {
    float loudest = 0.0F;
    for (const float sample : samples) {
        loudest = std::max(loudest, std::fabs(sample));
    }
    return loudest;
}

class AudioFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
};

// The recording format passes through untouched: no resampling, no gain, not one sample more or less.
TEST_F(AudioFilesTest, ARecordingDecodesToItsOwnSamples) {
    ASSERT_FIXTURE(jfk, "speech/jfk.wav");
    const std::vector<std::int16_t> stored = wavSamples(readBytes(jfk));
    ASSERT_EQ(stored.size(), 176000U);

    const auto decoded = AudioFiles::decodeToMono16k(jfk);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    ASSERT_EQ(decoded.value().size(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        ASSERT_EQ(decoded.value()[i], static_cast<float>(stored[i]) / 32768.0F) << "sample " << i;
    }
}

struct FormatCase {
    const char* file;  // also the case's name
    int rate;
    int channels;
    double seconds;
    const char* codec;        // ffmpeg's encoder, or "" for the container's default
    double toleranceSeconds;  // lossy coders pad the end by up to a frame or two
};

void PrintTo(const FormatCase& format, std::ostream* out) {
    *out << format.file;
}

class AudioFilesFormatTest : public AudioFilesTest, public ::testing::WithParamInterface<FormatCase> {};

// Whatever the rate, channel count and coding, recognition gets 16 kHz mono of the same duration.
TEST_P(AudioFilesFormatTest, DecodesTo16kMonoOfTheSameDuration) {
    const FormatCase& format = GetParam();
    const QString file = path(format.file);
    const QStringList codec =
        *format.codec == '\0' ? QStringList() : QStringList{QStringLiteral("-c:a"), QLatin1String(format.codec)};
    ASSERT_TRUE(makeTone(file, format.rate, format.channels, format.seconds, codec));

    const auto decoded = AudioFiles::decodeToMono16k(file);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    const double seconds = static_cast<double>(decoded.value().size()) / AudioFiles::kSampleRate;
    EXPECT_NEAR(seconds, format.seconds, format.toleranceSeconds);
    // The tone is there at its level (ffmpeg's sine source is 1/8 of full scale), not silence or noise.
    EXPECT_NEAR(peak(decoded.value()), 0.125F, 0.02F);

    // The stated length agrees with what decoding gives, for the history entry's duration.
    const auto stated = AudioFiles::durationSeconds(file);
    ASSERT_TRUE(stated.ok()) << stated.error().description().toStdString();
    EXPECT_NEAR(stated.value(), format.seconds, format.toleranceSeconds);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioFilesFormatTest,
                         ::testing::Values(FormatCase{"cd.wav", 48000, 2, 2.5, "", 0.002},
                                           FormatCase{"phone.wav", 8000, 1, 1.0, "", 0.002},
                                           FormatCase{"music.flac", 44100, 2, 1.5, "", 0.002},
                                           FormatCase{"podcast.mp3", 22050, 1, 2.0, "libmp3lame", 0.1},
                                           FormatCase{"voice.m4a", 48000, 2, 2.0, "aac", 0.1}),
                         [](const auto& instance) { return caseName(instance.param.file); });

// Channels are averaged: the same loud signal on both sides stays as loud, instead of adding up past
// full scale as a plain sum would.
TEST_F(AudioFilesTest, StereoIsAveragedNotSummed) {
    const QString file = path("loud.wav");
    ASSERT_TRUE(run(
        QStringLiteral("sox"),
        {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"), QStringLiteral("2"),
         QStringLiteral("-b"), QStringLiteral("16"), file, QStringLiteral("synth"), QStringLiteral("1"),
         QStringLiteral("sine"), QStringLiteral("300"), QStringLiteral("vol"), QStringLiteral("0.8")}));
    const auto decoded = AudioFiles::decodeToMono16k(file);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    EXPECT_NEAR(peak(decoded.value()), 0.8F, 0.02F);
}

TEST_F(AudioFilesTest, AFileWithAHeaderButNoSamplesDecodesToNothing) {
    const QString file = path("empty.wav");
    writeBytes(file, wavHeader(0));
    const auto decoded = AudioFiles::decodeToMono16k(file);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    EXPECT_TRUE(decoded.value().empty());
}

struct BrokenCase {
    const char* name;
    AudioFileError::Kind kind;
};

void PrintTo(const BrokenCase& broken, std::ostream* out) {
    *out << broken.name;
}

class AudioFilesBrokenTest : public AudioFilesTest, public ::testing::WithParamInterface<BrokenCase> {
protected:
    // Each broken input by name, made in the test's folder.
    QString make(const char* name) {
        const QString file = path(name);
        const QByteArray which(name);
        if (which == "zero-bytes.wav") {
            writeBytes(file, {});
        } else if (which == "garbage.wav") {
            QByteArray noise(4096, '\0');
            std::uint32_t seed = 7;
            for (char& byte : noise) {
                seed = seed * 1664525U + 1013904223U;
                byte = static_cast<char>(seed >> 24);
            }
            writeBytes(file, noise);
        } else if (which == "silent-film.mp4") {
            EXPECT_TRUE(
                run(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=black:s=16x16:d=0.2"),
                     QStringLiteral("-c:v"), QStringLiteral("mpeg4"), file}));
        }
        return file;
    }
};

TEST_P(AudioFilesBrokenTest, ReadingFailsWithTheReason) {
    const auto decoded = AudioFiles::decodeToMono16k(make(GetParam().name));
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().kind, GetParam().kind);
    EXPECT_FALSE(decoded.error().description().isEmpty());
}

TEST_P(AudioFilesBrokenTest, StatingTheDurationFailsWithTheReason) {
    const auto stated = AudioFiles::durationSeconds(make(GetParam().name));
    ASSERT_FALSE(stated.ok());
    EXPECT_EQ(stated.error().kind, GetParam().kind);
}

TEST_P(AudioFilesBrokenTest, ExportingFailsAndLeavesNoFile) {
    const QString source = make(GetParam().name);
    const QByteArray before = readBytes(source);
    const QString destination = path("out.m4a");

    const auto exported = AudioFiles::exportM4A(source, destination);
    ASSERT_FALSE(exported.ok());
    EXPECT_EQ(exported.error().kind, GetParam().kind);
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_EQ(readBytes(source), before);
}

INSTANTIATE_TEST_SUITE_P(Inputs, AudioFilesBrokenTest,
                         ::testing::Values(BrokenCase{"missing.wav", AudioFileError::Kind::cannotOpen},
                                           BrokenCase{"zero-bytes.wav", AudioFileError::Kind::cannotOpen},
                                           BrokenCase{"garbage.wav", AudioFileError::Kind::cannotOpen},
                                           BrokenCase{"silent-film.mp4", AudioFileError::Kind::noAudio}),
                         [](const auto& instance) { return caseName(instance.param.name); });

// An M4A of no audio at all would be a file that plays nothing: the export refuses it.
TEST_F(AudioFilesTest, ExportRefusesASourceWithoutSamples) {
    const QString source = path("empty.wav");
    writeBytes(source, wavHeader(0));
    const QString destination = path("empty.m4a");
    const auto exported = AudioFiles::exportM4A(source, destination);
    ASSERT_FALSE(exported.ok());
    EXPECT_EQ(exported.error().kind, AudioFileError::Kind::noAudio);
    EXPECT_FALSE(QFile::exists(destination));
}

TEST_F(AudioFilesTest, ExportToAFolderThatIsNotThereFailsToWrite) {
    ASSERT_FIXTURE(jfk, "speech/jfk.wav");
    const auto exported = AudioFiles::exportM4A(jfk, path("gone/jfk.m4a"));
    ASSERT_FALSE(exported.ok());
    EXPECT_EQ(exported.error().kind, AudioFileError::Kind::writeFailed);
    EXPECT_NE(exported.error().ffmpegError, 0);
}

}  // namespace
