#include "platform/audio/StreamedSoundFile.h"

#include "platform/audio/AudioFileReader.h"
#include "platform/audio/SoundClip.h"
#include "platform/base/Logging.h"

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcStreamedSound, "SoundPlayer")

Result<std::unique_ptr<StreamedSoundFile>, AudioFileError> StreamedSoundFile::open(const QString& path) {
    auto reader = AudioFileReader::open(path);
    if (!reader) {
        return reader.error();
    }
    const std::int64_t stated = reader.value()->statedFrames();
    if (stated <= 0) {
        return AudioFileError{AudioFileError::Kind::noAudio, 0};
    }
    return std::unique_ptr<StreamedSoundFile>(
        new StreamedSoundFile(std::move(reader.value()), static_cast<std::size_t>(stated)));
}

StreamedSoundFile::StreamedSoundFile(std::unique_ptr<AudioFileReader> reader, std::size_t frames)
    : m_reader(std::move(reader)), m_frames(frames), m_chunk(kChunkFrames) {}

StreamedSoundFile::~StreamedSoundFile() = default;

std::uint32_t StreamedSoundFile::sampleRate() const {
    return static_cast<std::uint32_t>(m_reader->sampleRate());
}

const float* StreamedSoundFile::framesAt(std::size_t frame, std::size_t& count) {
    count = std::clamp<std::size_t>(std::min(count, kChunkFrames), 1,
                                    std::max<std::size_t>(m_frames - std::min(frame, m_frames), 1));
    std::size_t got = 0;
    const auto position = static_cast<std::int64_t>(frame);
    if (m_reader->position() == position || m_reader->seek(position)) {
        if (auto read = m_reader->read(m_chunk.data(), count)) {
            got = read.value();
        } else {
            qCWarning(lcStreamedSound).noquote() << "A recording stopped decoding:" << read.error().description();
        }
    }
    SoundClip::limitForPlaying(m_chunk.data(), got);
    // What the file does not hold (or would not give) is silence, up to the length it states.
    std::fill(m_chunk.begin() + static_cast<std::ptrdiff_t>(got), m_chunk.begin() + static_cast<std::ptrdiff_t>(count),
              0.0F);
    return m_chunk.data();
}
