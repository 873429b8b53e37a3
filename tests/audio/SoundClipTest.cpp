#include "SoundTestFiles.h"
#include "platform/audio/SoundClip.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(SoundClip, DecodesTheFormatsUsersImport) {
    struct Case {
        const char* name;
        int format;
        int sampleRate;
        int channels;
        std::int64_t frames;
    };
    const Case cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4410},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 9600},
        {"lossless.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 2205},
        {"interchange.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 32000, 2, 3200},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(SoundTestFiles::writeTone(path, c.sampleRate, c.frames, c.channels, c.format)) << c.name;
        const auto clip = SoundClip::decode(path);
        ASSERT_TRUE(clip.ok()) << c.name << ": " << clip.error().description().toStdString();
        EXPECT_EQ(clip.value().sampleRate(), static_cast<std::uint32_t>(c.sampleRate)) << c.name;
        EXPECT_EQ(clip.value().channels(), static_cast<std::uint32_t>(c.channels)) << c.name;
        EXPECT_EQ(clip.value().frames(), static_cast<std::size_t>(c.frames)) << c.name;
        const float* samples = clip.value().samples();
        const float peak = std::abs(*std::max_element(samples, samples + c.frames * c.channels,
                                                      [](float a, float b) { return std::abs(a) < std::abs(b); }));
        EXPECT_NEAR(peak, 0.5F, 0.01F) << c.name;
    }
}

TEST(SoundClip, RefusesWhatIsNotAPlayableSound) {
    QTemporaryDir dir;
    const auto file = [&dir](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        SoundTestFiles::writeBytes(path, bytes);
        return path;
    };
    const QString longPath = dir.filePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(
        SoundTestFiles::writeTone(longPath, 8000, static_cast<std::int64_t>((SoundClip::kMaxSeconds + 1) * 8000)));
    QDir(dir.path()).mkdir(QStringLiteral("folder.wav"));

    const std::pair<QString, SoundFileError::Kind> cases[] = {
        {dir.filePath(QStringLiteral("missing.wav")), SoundFileError::Kind::unreadable},
        {dir.filePath(QStringLiteral("folder.wav")), SoundFileError::Kind::unreadable},
        {file("garbage.wav", QByteArray(2048, '\x5a')), SoundFileError::Kind::notAudio},
        {file("zero-bytes.wav", QByteArray()), SoundFileError::Kind::notAudio},
        {file("no-channels.wav", SoundTestFiles::wavHeader(320, 0) + QByteArray(320, '\0')),
         SoundFileError::Kind::notAudio},
        {file("no-frames.wav", SoundTestFiles::wavHeader(0)), SoundFileError::Kind::empty},
        {longPath, SoundFileError::Kind::tooLong},
    };
    for (const auto& [path, kind] : cases) {
        const auto clip = SoundClip::decode(path);
        ASSERT_FALSE(clip.ok()) << path.toStdString();
        EXPECT_EQ(clip.error().kind, kind) << path.toStdString();
        EXPECT_FALSE(clip.error().description().isEmpty());
    }
    // The header alone tells a long file's length, without decoding it.
    const auto format = SoundClip::probe(longPath);
    ASSERT_TRUE(format.ok());
    EXPECT_EQ(format.value().frames, static_cast<std::int64_t>((SoundClip::kMaxSeconds + 1) * 8000));
}

}  // namespace
