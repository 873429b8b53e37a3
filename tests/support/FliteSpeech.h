#pragma once

#include "platform/audio/AudioFiles.h"

#include <QDir>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Test speech: flite's voice saying `text`, as 16-bit samples at 16 kHz, followed by half a second of
// silence as a speaker pauses before letting go. `folder` takes the WAV file flite writes.
inline std::vector<std::int16_t> fliteSpeech(const QString& text, const QString& folder) {
    static int spoken = 0;
    const QString file = QDir(folder).filePath(QStringLiteral("spoken-%1.wav").arg(++spoken));
    QProcess flite;
    flite.start(QStringLiteral("flite"), {QStringLiteral("-voice"), QStringLiteral("kal16"), QStringLiteral("-t"), text,
                                          QStringLiteral("-o"), file});
    EXPECT_TRUE(flite.waitForFinished(30000) && flite.exitCode() == 0) << "flite makes the test speech";
    const auto decoded = AudioFiles::decodeToMono16k(file);
    EXPECT_TRUE(decoded.ok());
    std::vector<std::int16_t> samples;
    if (decoded.ok()) {
        for (const float sample : decoded.value()) {
            samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0F, 1.0F) * 32767.0F)));
        }
    }
    samples.resize(samples.size() + 8000, 0);
    return samples;
}
