#pragma once

#include "platform/audio/SoundFileError.h"
#include "platform/base/Result.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A sound decoded into memory as interleaved 32-bit float samples (−1…1) at the file's own rate and channel
// count. Cues are decoded once and then played from memory, so that starting one never waits for a disk or a
// decoder. Copies share the samples.
class SoundClip {
public:
    // What a file's header says, before anything is decoded.
    struct Format {
        std::int64_t frames = 0;
        std::uint32_t sampleRate = 0;
        std::uint32_t channels = 0;
    };

    // Cues last a second or two; the cap keeps a file swapped for a long recording out of memory.
    static constexpr double kMaxSeconds = 30.0;

    // Any format libsndfile reads (WAV, AIFF, FLAC, Ogg, MP3, ...), from a file or a Qt resource (":/...").
    static Result<Format, SoundFileError> probe(const QString& path);
    // Decodes the whole file; refuses files that end before their header says, empty ones and ones longer
    // than kMaxSeconds.
    static Result<SoundClip, SoundFileError> decode(const QString& path);
    // A clip of samples decoded elsewhere (any length), interleaved when there are several channels. Samples
    // are limited to −1…1 and anything not finite becomes silence. Nothing without a rate or a channel.
    static std::optional<SoundClip> fromSamples(std::vector<float> samples, std::uint32_t sampleRate,
                                                std::uint32_t channels);

    // Makes decoded samples safe to send to the speakers: limited to −1…1, anything not finite silence.
    // Float files may carry anything; a player must never send a NaN or a blast past full scale.
    static void limitForPlaying(float* samples, std::size_t count);

    std::uint32_t sampleRate() const { return m_sampleRate; }
    std::uint32_t channels() const { return m_channels; }
    std::size_t frames() const { return m_samples->size() / m_channels; }
    double duration() const { return static_cast<double>(frames()) / static_cast<double>(m_sampleRate); }
    const float* samples() const { return m_samples->data(); }

private:
    SoundClip(std::vector<float> samples, std::uint32_t sampleRate, std::uint32_t channels);

    std::shared_ptr<const std::vector<float>> m_samples;
    std::uint32_t m_sampleRate;
    std::uint32_t m_channels;
};
