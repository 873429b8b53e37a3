#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// Sound files for tests, written with libsndfile so that their frame counts are exact.
namespace SoundTestFiles {

// A 440 Hz tone at half scale of exactly `frames` frames. False when libsndfile refused to write it.
inline bool writeTone(const QString& path, int sampleRate, std::int64_t frames, int channels = 1,
                      int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i / static_cast<std::size_t>(channels)) / sampleRate;
        samples[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * t));
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return written == frames;
}

// Interleaved float samples as a 16-bit PCM WAV (or another libsndfile `format`).
inline bool writeSamples(const QString& path, int sampleRate, int channels, const std::vector<float>& samples,
                         int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return written == frames;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The 44-byte header of a 16-bit PCM WAV at 16 kHz whose data chunk claims `dataBytes`.
inline QByteArray wavHeader(std::uint32_t dataBytes, std::uint16_t channels = 1) {
    QByteArray header;
    const auto le32 = [&header](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            header.append(static_cast<char>((value >> (8 * i)) & 0xFF));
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
    le16(channels);
    le32(16000);
    le32(16000U * 2U * channels);
    le16(static_cast<std::uint16_t>(2 * channels));
    le16(16);
    header.append("data");
    le32(dataBytes);
    return header;
}

}  // namespace SoundTestFiles
