#include "audio/CueSoundChoices.h"
#include "audio/SoundManager.h"
#include "audio/SoundTheme.h"
#include "platform/audio/SoundClip.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

// The sounds shipped in the program's resources, checked the way they are used: every key a theme names
// or a cue menu offers resolves, and every file is a short, clean, level-matched cue.

namespace {

const QString kBundledPrefix = QString::fromLatin1(SoundManager::kBundledPrefix);

// The resource a theme key names: ":/sounds/<name>.wav" for bundled keys, our stand-in for a desktop sound.
QString resourceFor(const QString& key) {
    if (key.startsWith(kBundledPrefix)) {
        return QStringLiteral(":/sounds/") + key.mid(kBundledPrefix.size()) + QStringLiteral(".wav");
    }
    return QStringLiteral(":/sounds/system/") + key + QStringLiteral(".wav");
}

QSet<QString> bundledResources() {
    QSet<QString> paths;
    QDirIterator it(QStringLiteral(":/sounds"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths.insert(it.next());
    }
    return paths;
}

std::uint32_t le(const QByteArray& bytes, qsizetype offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    }
    return value;
}

TEST(BundledSounds, ExactlyTheSoundsThemesNameAndMenusOfferAreShipped) {
    QSet<QString> named{QStringLiteral(":/sounds/tap-hi.wav")};  // also the recognisers' warm-up clip
    for (const SoundTheme theme : kAllSoundThemes) {
        const SoundTriple sounds = soundThemeSounds(theme);
        for (const QString& key : {sounds.start, sounds.stop, sounds.cancel}) {
            named.insert(resourceFor(key));
        }
    }
    for (const QStringList* offered : {&CueSoundChoices::bundledKeys(), &CueSoundChoices::systemNames()}) {
        for (const QString& key : *offered) {
            named.insert(resourceFor(key));
        }
    }
    EXPECT_EQ(bundledResources(), named);
    EXPECT_EQ(named.size(), 25 + 14);
}

TEST(BundledSounds, EveryFileIsAShortCleanCueAtTheCommonLevel) {
    const QSet<QString> paths = bundledResources();
    ASSERT_FALSE(paths.isEmpty());
    qint64 totalBytes = 0;
    std::map<std::vector<float>, QString> seen;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        totalBytes += bytes.size();
        // Plain 16-bit PCM mono: what every player and converter on the desktop reads.
        ASSERT_GE(bytes.size(), 44);
        EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
        EXPECT_EQ(bytes.mid(8, 4), QByteArray("WAVE"));
        EXPECT_EQ(le(bytes, 20, 2), 1U);   // PCM
        EXPECT_EQ(le(bytes, 22, 2), 1U);   // channels
        EXPECT_EQ(le(bytes, 34, 2), 16U);  // bits per sample

        const auto clip = SoundClip::decode(path);
        ASSERT_TRUE(clip.ok()) << clip.error().description().toStdString();
        const SoundClip& sound = clip.value();
        EXPECT_TRUE(sound.sampleRate() == 44100 || sound.sampleRate() == 48000) << sound.sampleRate();
        EXPECT_GE(sound.duration(), 0.05);
        EXPECT_LE(sound.duration(), 0.6);

        const float* samples = sound.samples();
        const std::size_t count = sound.frames();
        const float peak = std::abs(
            *std::max_element(samples, samples + count, [](float a, float b) { return std::abs(a) < std::abs(b); }));
        const double peakDb = 20.0 * std::log10(static_cast<double>(peak));
        EXPECT_GE(peakDb, -7.0);
        EXPECT_LE(peakDb, -5.0);
        // Faded in and out: starting or cutting a cue never clicks.
        const std::size_t edge = count / 200;  // half a percent at either end
        for (std::size_t i = 0; i < edge; ++i) {
            EXPECT_LT(std::abs(samples[i]), 0.02F * (1.0F + static_cast<float>(i))) << "sample " << i;
            EXPECT_LT(std::abs(samples[count - 1 - i]), 0.02F * (1.0F + static_cast<float>(i)))
                << "sample " << count - 1 - i;
        }
        EXPECT_LT(std::abs(samples[0]), 1e-3F);
        EXPECT_LT(std::abs(samples[count - 1]), 1e-3F);

        std::vector<float> content(samples, samples + count);
        const auto [existing, inserted] = seen.emplace(std::move(content), path);
        EXPECT_TRUE(inserted) << "same sound as " << existing->second.toStdString();
    }
    EXPECT_LT(totalBytes, 2 * 1024 * 1024);
}

}  // namespace
