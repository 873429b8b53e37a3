#pragma once

#include "platform/audio/AudioFileError.h"
#include "platform/audio/SoundSource.h"
#include "platform/base/Result.h"

#include <QString>

#include <memory>
#include <vector>

class AudioFileReader;

// A sound file read while it plays, in mono at its own rate: a piece of a few thousand frames in hand,
// whatever the file's length, and a seek when the player jumps. Its length is the one the file states;
// audio that ends sooner plays out as silence, audio beyond it is not played. A sample outside −1…1 is
// limited to it and one that is not finite is silence, as for a clip.
class StreamedSoundFile final : public SoundSource {
public:
    // Frames read from the file at a time.
    static constexpr std::size_t kChunkFrames = 4096;

    // Fails when FFmpeg cannot open the file or it states no length.
    static Result<std::unique_ptr<StreamedSoundFile>, AudioFileError> open(const QString& path);
    ~StreamedSoundFile() override;

    std::uint32_t sampleRate() const override;
    std::uint32_t channels() const override { return 1; }
    std::size_t frames() const override { return m_frames; }
    const float* framesAt(std::size_t frame, std::size_t& count) override;

private:
    StreamedSoundFile(std::unique_ptr<AudioFileReader> reader, std::size_t frames);

    std::unique_ptr<AudioFileReader> m_reader;
    std::size_t m_frames;
    std::vector<float> m_chunk;
};
