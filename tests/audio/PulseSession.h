#pragma once

#include "audio/SampleConverter.h"
#include "platform/audio/AudioHal.h"
#include "support/Eventually.h"
#include "support/PulseCommands.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// The PulseAudio server of scripts/test-session as the audio tests drive it: pactl, modules that
// unload themselves, the pipe-source microphone "mic" (exact: it delivers what is written, as fast as
// it is written, nothing while idle) and the paced one "vmic" (fed by playing into the sink "feed").
namespace PulseSession {

using namespace std::chrono_literals;

inline bool available() {
    return !qgetenv("QUELVOX_TEST_MIC_FIFO").isEmpty();
}

using PulseCommands::LoadedModule;
using PulseCommands::pactl;
using PulseCommands::uniqueName;

// A microphone that repeats what the sink "feed" plays: paced like a real device, and it can be
// unplugged by unloading it.
inline std::unique_ptr<LoadedModule> loadFeedMicrophone(const QString& name) {
    return std::make_unique<LoadedModule>(QStringList{QStringLiteral("module-remap-source"),
                                                      QStringLiteral("master=feed.monitor"),
                                                      QStringLiteral("source_name=") + name});
}

using PulseCommands::DefaultSourceRestorer;
using PulseCommands::PulseServerOverride;

// The volume pactl reports for the source, in whole percent (as the desktop's mixer shows it); -1 when
// it cannot be read.
inline int mixerPercent(const QString& source) {
    const QString answer = pactl({QStringLiteral("get-source-volume"), source});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("(\\d+)%")).match(answer);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

inline void setMixerPercent(const QString& source, int percent) {
    pactl({QStringLiteral("set-source-volume"), source, QString::number(percent) + QLatin1Char('%')});
}

// Writes the samples into the pipe-source microphone; returns once the server has read them all.
inline void writeToMicrophone(const std::vector<std::int16_t>& samples) {
    const QByteArray path = qgetenv("QUELVOX_TEST_MIC_FIFO");
    ASSERT_FALSE(path.isEmpty()) << "run inside scripts/test-session";
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * sizeof(std::int16_t);
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, left);
        ASSERT_GT(written, 0);
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

// What the pipe source makes of 16-bit samples (x ÷ 32768, exactly) after the recording's conversion
// back to 16 bits: the samples a recording of them must hold.
inline std::vector<std::int16_t> recorded(const std::vector<std::int16_t>& fed) {
    std::vector<float> asFloat;
    asFloat.reserve(fed.size());
    for (const std::int16_t sample : fed) {
        asFloat.push_back(static_cast<float>(sample) / 32768.0F);
    }
    std::vector<std::int16_t> converted(fed.size());
    const std::size_t count = SampleConverter::convert(asFloat.data(), static_cast<std::uint32_t>(asFloat.size()), 1,
                                                       16000.0, converted.data(), converted.size());
    converted.resize(count);
    return converted;
}

// Full scale both ways, zero, a ramp and noise: every bit of a sample matters in a comparison.
inline std::vector<std::int16_t> testPattern(std::size_t count, std::uint32_t seed) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1664525U + 1013904223U;
        samples[i] = i % 3 == 0 ? static_cast<std::int16_t>(seed >> 16)
                                : static_cast<std::int16_t>(static_cast<int>((i * 7) % 65536) - 32768);
    }
    if (count >= 3) {
        samples[0] = -32768;
        samples[1] = 32767;
        samples[2] = 0;
    }
    return samples;
}

inline std::uint32_t sourceId(AudioHal& hal, const QString& uid) {
    const auto found = hal.sourceByUid(uid);
    EXPECT_TRUE(found.ok()) << uid.toStdString();
    return found.ok() ? found.value().id : 0;
}

}  // namespace PulseSession
