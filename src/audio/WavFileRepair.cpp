#include "audio/WavFileRepair.h"

#include "audio/LittleEndian.h"
#include "platform/base/Logging.h"
#include "platform/base/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QUELVOX_LOGGING_CATEGORY(lcWavFileRepair, "WavFileRepair")

namespace {

constexpr std::uint64_t kRiffHeaderSize = 12;
constexpr std::uint64_t kChunkHeaderSize = 8;
constexpr std::uint64_t kPcmFormatSize = 16;

std::uint16_t le16(const std::uint8_t* in) {
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

std::uint32_t le32(const std::uint8_t* in) {
    return std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8) | (std::uint32_t{in[2]} << 16) |
           (std::uint32_t{in[3]} << 24);
}

// Reads exactly `size` bytes at `offset`: 0, or the errno (EIO for a file shorter than that).
int readExactly(int fd, void* out, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return EIO;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int writeExactly(int fd, const void* data, std::size_t size, std::uint64_t offset) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

bool isPrintableId(const std::uint8_t* id) {
    for (int i = 0; i < 4; ++i) {
        if (id[i] < 0x20 || id[i] > 0x7E) {
            return false;
        }
    }
    return true;
}

// Whether a plausible chunk starts at `offset`: a printable id and a size that fits the file. Audio
// that merely looks like one is rare enough not to matter; it would only make repair leave a file alone.
bool chunkFollows(int fd, std::uint64_t offset, std::uint64_t fileSize) {
    if (offset + kChunkHeaderSize > fileSize) {
        return false;
    }
    std::array<std::uint8_t, kChunkHeaderSize> chunk{};
    if (readExactly(fd, chunk.data(), chunk.size(), offset) != 0) {
        return false;
    }
    return isPrintableId(chunk.data()) && le32(chunk.data() + 4) <= fileSize - offset - kChunkHeaderSize;
}

WavFileRepair::Inspection inspectOpen(int fd) {
    using Status = WavFileRepair::Status;
    WavFileRepair::Inspection result;

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.errorCode = errno;
        return result;
    }
    result.fileSize = static_cast<std::uint64_t>(info.st_size);
    result.status = Status::notWav;

    std::array<std::uint8_t, kRiffHeaderSize> riff{};
    if (result.fileSize < kRiffHeaderSize || readExactly(fd, riff.data(), riff.size(), 0) != 0 ||
        std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        return result;
    }
    result.declaredRiffSize = le32(riff.data() + 4);

    bool haveFormat = false;
    std::uint64_t offset = kRiffHeaderSize;
    while (offset + kChunkHeaderSize <= result.fileSize) {
        std::array<std::uint8_t, kChunkHeaderSize> chunk{};
        if (readExactly(fd, chunk.data(), chunk.size(), offset) != 0) {
            return result;
        }
        const std::uint32_t size = le32(chunk.data() + 4);
        const std::uint64_t body = offset + kChunkHeaderSize;

        if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
            std::array<std::uint8_t, kPcmFormatSize> format{};
            if (size < kPcmFormatSize || readExactly(fd, format.data(), format.size(), body) != 0) {
                return result;
            }
            result.formatTag = le16(format.data());
            result.channels = le16(format.data() + 2);
            result.sampleRate = le32(format.data() + 4);
            result.blockAlign = le16(format.data() + 12);
            result.bitsPerSample = le16(format.data() + 14);
            haveFormat = result.blockAlign > 0;
        } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
            if (!haveFormat) {
                return result;
            }
            const std::uint64_t available = result.fileSize - body;
            result.dataOffset = body;
            result.declaredDataBytes = size;
            // A declared size short of the file is only believed when a real chunk follows the data;
            // otherwise it is a stale size from before a crash and the samples run to the end.
            result.dataRunsToEnd = size >= available || !chunkFollows(fd, body + size + (size & 1U), result.fileSize);
            const std::uint64_t dataBytes = result.dataRunsToEnd ? available : size;
            result.frameCount = dataBytes / result.blockAlign;
            const bool dataAgrees = size == available || !result.dataRunsToEnd;
            const bool riffAgrees = std::uint64_t{result.declaredRiffSize} + kChunkHeaderSize == result.fileSize;
            result.status = dataAgrees && riffAgrees ? Status::intact : Status::sizesDisagree;
            return result;
        }
        offset = body + size + (size & 1U);
    }
    return result;
}

// Opened only as a plain file; the log names the file's base name and what it is instead.
RegularFile openRecording(const QString& path, int flags) {
    RegularFile file = RegularFile::open(path, flags, RegularFile::Links::refused);
    if (file.isSomethingElse()) {
        qCWarning(lcWavFileRepair).noquote()
            << "Skipped" << QFileInfo(path).fileName() << "-" << RegularFile::describe(file.problem());
    }
    return file;
}

}  // namespace

WavFileRepair::Inspection WavFileRepair::inspect(const QString& path) {
    const RegularFile file = openRecording(path, O_RDONLY);
    if (!file.isOpen()) {
        Inspection result;
        result.errorCode = file.error();
        if (file.isSomethingElse()) {
            result.status = Status::notAFile;
        } else if (result.errorCode == 0) {
            result.errorCode = ENOENT;
        }
        return result;
    }
    return inspectOpen(file.descriptor());
}

std::optional<WavFileError> WavFileRepair::repair(const QString& path) {
    const RegularFile file = openRecording(path, O_RDWR);
    if (!file.isOpen()) {
        if (file.isSomethingElse()) {
            return WavFileError{WavFileError::Step::notAFile, 0};
        }
        return WavFileError{WavFileError::Step::read, file.error() != 0 ? file.error() : ENOENT};
    }
    const int fd = file.descriptor();
    const Inspection found = inspectOpen(fd);
    switch (found.status) {
    case Status::intact:
        return std::nullopt;
    case Status::unreadable:
        return WavFileError{WavFileError::Step::read, found.errorCode};
    case Status::notWav:
        return WavFileError{WavFileError::Step::notWav, 0};
    case Status::notAFile:
        return WavFileError{WavFileError::Step::notAFile, 0};
    case Status::sizesDisagree:
        break;
    }

    const std::uint64_t dataBytes =
        found.dataRunsToEnd ? found.frameCount * found.blockAlign : std::uint64_t{found.declaredDataBytes};
    const std::uint64_t end = found.dataRunsToEnd ? found.dataOffset + dataBytes : found.fileSize;
    if (end - kChunkHeaderSize > 0xFFFFFFFF) {
        return WavFileError{WavFileError::Step::tooLarge, 0};
    }
    if (found.dataRunsToEnd) {
        if (::ftruncate(fd, static_cast<off_t>(end)) != 0) {
            return WavFileError{WavFileError::Step::writeHeader, errno};
        }
        std::array<std::uint8_t, 4> size{};
        putLe32(size.data(), static_cast<std::uint32_t>(dataBytes));
        if (const int error = writeExactly(fd, size.data(), size.size(), found.dataOffset - 4); error != 0) {
            return WavFileError{WavFileError::Step::writeHeader, error};
        }
    }
    std::array<std::uint8_t, 4> riffSize{};
    putLe32(riffSize.data(), static_cast<std::uint32_t>(end - kChunkHeaderSize));
    if (const int error = writeExactly(fd, riffSize.data(), riffSize.size(), 4); error != 0) {
        return WavFileError{WavFileError::Step::writeHeader, error};
    }
    qCInfo(lcWavFileRepair) << "Repaired a WAV header:" << found.frameCount << "frames, declared data size was"
                            << found.declaredDataBytes;
    return std::nullopt;
}
