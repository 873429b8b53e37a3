#include "platform/audio/AudioFileReader.h"

#include "platform/audio/AudioDecoder.h"

#include <algorithm>
#include <cstring>

using FfmpegSupport::MaybeError;

Result<std::unique_ptr<AudioFileReader>, AudioFileError> AudioFileReader::open(const QString& path) {
    auto decoder = std::make_unique<AudioDecoder>(0);
    if (auto failed = decoder->open(path)) {
        return *failed;
    }
    const int rate = decoder->outputRate();
    if (rate <= 0) {
        return AudioFileError{AudioFileError::Kind::decodeFailed, 0};
    }
    const std::int64_t stated = decoder->statedFrames().value_or(0);
    return std::unique_ptr<AudioFileReader>(new AudioFileReader(std::move(decoder), rate, stated));
}

AudioFileReader::AudioFileReader(std::unique_ptr<AudioDecoder> decoder, int sampleRate, std::int64_t statedFrames)
    : m_decoder(std::move(decoder)),
      m_sampleRate(sampleRate),
      m_statedFrames(std::max<std::int64_t>(statedFrames, 0)) {}

AudioFileReader::~AudioFileReader() = default;

Result<std::size_t, AudioFileError> AudioFileReader::read(float* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (m_pendingStart < m_pending.size()) {
            const std::size_t take = std::min(count - done, m_pending.size() - m_pendingStart);
            std::memcpy(out + done, m_pending.data() + m_pendingStart, take * sizeof(float));
            m_pendingStart += take;
            done += take;
            continue;
        }
        if (m_ended) {
            break;
        }
        m_pending.clear();
        m_pendingStart = 0;
        const MaybeError failed = m_decoder->decodeSome(
            [this](const float* samples, int got) -> MaybeError {
                m_pending.insert(m_pending.end(), samples, samples + got);
                return std::nullopt;
            },
            m_ended);
        if (failed) {
            return *failed;
        }
    }
    m_position += static_cast<std::int64_t>(done);
    return done;
}

Result<void, AudioFileError> AudioFileReader::seek(std::int64_t frame) {
    const std::int64_t target = std::max<std::int64_t>(frame, 0);
    if (auto failed = m_decoder->seek(target)) {
        return *failed;
    }
    m_pending.clear();
    m_pendingStart = 0;
    m_ended = false;
    m_position = target;
    return {};
}
