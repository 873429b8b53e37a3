#pragma once

#include "platform/audio/AudioFileError.h"
#include "platform/base/Result.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class AudioDecoder;

// Reads an audio file (anything FFmpeg opens) as mono floats at its own rate, a piece at a time and from
// any place in it: what is in hand at once is a packet's worth, whatever the file's length. One thread at
// a time.
class AudioFileReader {
public:
    static Result<std::unique_ptr<AudioFileReader>, AudioFileError> open(const QString& path);
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    int sampleRate() const { return m_sampleRate; }
    // The file's length as it states it, in frames; 0 when it states none. The samples read may end a
    // little before or after it (an encoder's padding, a file cut short).
    std::int64_t statedFrames() const { return m_statedFrames; }
    // Where the next read() starts.
    std::int64_t position() const { return m_position; }

    // Up to `count` frames from position() into `out`; fewer only at the end of the audio (0 there).
    Result<std::size_t, AudioFileError> read(float* out, std::size_t count);
    // Moves to `frame` (0 … the end).
    Result<void, AudioFileError> seek(std::int64_t frame);

private:
    AudioFileReader(std::unique_ptr<AudioDecoder> decoder, int sampleRate, std::int64_t statedFrames);

    std::unique_ptr<AudioDecoder> m_decoder;
    int m_sampleRate;
    std::int64_t m_statedFrames;
    std::int64_t m_position = 0;
    bool m_ended = false;
    // Decoded, not yet read: m_pending from m_pendingStart on.
    std::vector<float> m_pending;
    std::size_t m_pendingStart = 0;
};
