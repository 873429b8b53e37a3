#include "platform/audio/SoundClip.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace {

// libsndfile reads through these so that Qt resources, which have no path in the file system, open the
// same way as files.
sf_count_t fileLength(void* userdata) {
    return static_cast<QFile*>(userdata)->size();
}

sf_count_t fileSeek(sf_count_t offset, int whence, void* userdata) {
    auto* file = static_cast<QFile*>(userdata);
    qint64 target = offset;
    if (whence == SEEK_CUR) {
        target += file->pos();
    } else if (whence == SEEK_END) {
        target += file->size();
    }
    if (target < 0 || !file->seek(target)) {
        return -1;
    }
    return file->pos();
}

sf_count_t fileRead(void* destination, sf_count_t count, void* userdata) {
    const qint64 read = static_cast<QFile*>(userdata)->read(static_cast<char*>(destination), count);
    return read < 0 ? 0 : read;
}

sf_count_t fileWrite(const void* /*source*/, sf_count_t /*count*/, void* /*userdata*/) {
    return 0;
}

sf_count_t fileTell(void* userdata) {
    return static_cast<QFile*>(userdata)->pos();
}

// An open sound file, closed with its owner.
class OpenSoundFile {
public:
    static Result<std::unique_ptr<OpenSoundFile>, SoundFileError> open(const QString& path) {
        const QFileInfo info(path);
        if (!info.exists() || info.isDir()) {
            return SoundFileError{SoundFileError::Kind::unreadable, QStringLiteral("no such file")};
        }
        std::unique_ptr<OpenSoundFile> opened(new OpenSoundFile(path));
        if (!opened->m_file.open(QIODevice::ReadOnly)) {
            return SoundFileError{SoundFileError::Kind::unreadable, opened->m_file.errorString()};
        }
        SF_VIRTUAL_IO io{&fileLength, &fileSeek, &fileRead, &fileWrite, &fileTell};
        opened->m_sndfile = sf_open_virtual(&io, SFM_READ, &opened->m_info, &opened->m_file);
        if (opened->m_sndfile == nullptr) {
            return SoundFileError{SoundFileError::Kind::notAudio, QString::fromUtf8(sf_strerror(nullptr))};
        }
        if (opened->m_info.samplerate <= 0 || opened->m_info.channels <= 0 || opened->m_info.frames < 0) {
            return SoundFileError{SoundFileError::Kind::notAudio, QStringLiteral("invalid format in header")};
        }
        return opened;
    }

    ~OpenSoundFile() {
        if (m_sndfile != nullptr) {
            sf_close(m_sndfile);
        }
    }
    OpenSoundFile(const OpenSoundFile&) = delete;
    OpenSoundFile& operator=(const OpenSoundFile&) = delete;

    SNDFILE* handle() const { return m_sndfile; }
    SoundClip::Format format() const {
        return SoundClip::Format{m_info.frames, static_cast<std::uint32_t>(m_info.samplerate),
                                 static_cast<std::uint32_t>(m_info.channels)};
    }

private:
    explicit OpenSoundFile(const QString& path) : m_file(path) {}

    QFile m_file;
    SF_INFO m_info{};
    SNDFILE* m_sndfile = nullptr;
};

}  // namespace

SoundClip::SoundClip(std::vector<float> samples, std::uint32_t sampleRate, std::uint32_t channels)
    : m_samples(std::make_shared<const std::vector<float>>(std::move(samples))),
      m_sampleRate(sampleRate),
      m_channels(channels) {}

void SoundClip::limitForPlaying(float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0F, 1.0F) : 0.0F;
    }
}

std::optional<SoundClip> SoundClip::fromSamples(std::vector<float> samples, std::uint32_t sampleRate,
                                                std::uint32_t channels) {
    if (sampleRate == 0 || channels == 0) {
        return std::nullopt;
    }
    samples.resize(samples.size() - samples.size() % channels);
    limitForPlaying(samples.data(), samples.size());
    return SoundClip(std::move(samples), sampleRate, channels);
}

Result<SoundClip::Format, SoundFileError> SoundClip::probe(const QString& path) {
    auto opened = OpenSoundFile::open(path);
    if (!opened) {
        return opened.error();
    }
    return opened.value()->format();
}

Result<SoundClip, SoundFileError> SoundClip::decode(const QString& path) {
    auto opened = OpenSoundFile::open(path);
    if (!opened) {
        return opened.error();
    }
    const OpenSoundFile& file = *opened.value();
    const Format format = file.format();
    if (format.frames == 0) {
        return SoundFileError{SoundFileError::Kind::empty, {}};
    }
    const double maxFrames = kMaxSeconds * static_cast<double>(format.sampleRate);
    if (static_cast<double>(format.frames) > maxFrames) {
        return SoundFileError{SoundFileError::Kind::tooLong, {}};
    }
    const auto frames = static_cast<std::size_t>(format.frames);
    std::vector<float> samples(frames * format.channels);
    sf_count_t decoded = 0;
    while (decoded < format.frames) {
        float* destination = samples.data() + static_cast<std::size_t>(decoded) * format.channels;
        const sf_count_t read = sf_readf_float(file.handle(), destination, format.frames - decoded);
        if (read <= 0) {
            break;
        }
        decoded += read;
    }
    if (sf_error(file.handle()) != SF_ERR_NO_ERROR) {
        return SoundFileError{SoundFileError::Kind::damaged, QString::fromUtf8(sf_strerror(file.handle()))};
    }
    if (decoded < format.frames) {
        return SoundFileError{SoundFileError::Kind::damaged,
                              QStringLiteral("%1 of %2 frames").arg(decoded).arg(format.frames)};
    }
    limitForPlaying(samples.data(), samples.size());
    return SoundClip(std::move(samples), format.sampleRate, format.channels);
}
