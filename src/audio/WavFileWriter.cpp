#include "audio/WavFileWriter.h"

#include "audio/LittleEndian.h"
#include "platform/base/Logging.h"

#include <QFile>

#include <bit>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QUELVOX_LOGGING_CATEGORY(lcWavFileWriter, "WavFileWriter")

// Samples go to the file straight from the caller's buffer, which only matches the format's byte
// order on a little-endian machine; a big-endian port would need a swap into a preallocated buffer.
static_assert(std::endian::native == std::endian::little, "the recording file is written in host byte order");

namespace {

// Recordings are the user's speech: nobody else on the machine reads them.
constexpr mode_t kFileMode = 0600;

// Writes everything or reports the errno of the call that stopped; `written` says how far it got.
int writeFully(int fd, const void* data, std::size_t size, std::uint64_t offset, std::size_t& written) noexcept {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    written = 0;
    while (written < size) {
        const ssize_t n = ::pwrite(fd, bytes + written, size - written, static_cast<off_t>(offset + written));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return ENOSPC;
        }
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

WavFileWriter::Header WavFileWriter::header(std::uint32_t dataBytes) {
    Header bytes{};
    std::uint8_t* out = bytes.data();
    const std::uint32_t riffSize = dataBytes == kUnknownSize ? kUnknownSize : 36 + dataBytes;
    std::memcpy(out, "RIFF", 4);
    putLe32(out + 4, riffSize);
    std::memcpy(out + 8, "WAVE", 4);
    std::memcpy(out + 12, "fmt ", 4);
    putLe32(out + 16, 16);  // size of the PCM format chunk
    putLe16(out + 20, 1);   // integer PCM
    putLe16(out + 22, kChannels);
    putLe32(out + 24, kSampleRate);
    putLe32(out + 28, kByteRate);
    putLe16(out + 32, kBlockAlign);
    putLe16(out + 34, kBitsPerSample);
    std::memcpy(out + 36, "data", 4);
    putLe32(out + 40, dataBytes);
    return bytes;
}

WavFileWriter::~WavFileWriter() {
    close();
}

std::optional<WavFileError> WavFileWriter::open(const QString& path) {
    close();

    const QByteArray nativePath = QFile::encodeName(path);
    if (::unlink(nativePath.constData()) != 0 && errno != ENOENT) {
        return WavFileError{WavFileError::Step::removeExisting, errno};
    }
    // Exclusive: whatever appears at the path between the removal and here is not ours to write through.
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        return WavFileError{WavFileError::Step::create, errno};
    }

    const Header initial = header(kUnknownSize);
    std::size_t written = 0;
    if (const int error = writeFully(fd, initial.data(), initial.size(), 0, written); error != 0) {
        ::close(fd);
        ::unlink(nativePath.constData());
        return WavFileError{WavFileError::Step::writeHeader, error};
    }

    std::lock_guard guard(m_headerLock);
    m_fd = fd;
    m_path = path;
    m_dataBytes.store(0, std::memory_order_relaxed);
    m_failedAppends.store(0, std::memory_order_relaxed);
    m_lastAppendError.store(0, std::memory_order_relaxed);
    m_reportedFailures = 0;
    return std::nullopt;
}

bool WavFileWriter::append(const std::int16_t* samples, std::size_t count) noexcept {
    if (count == 0) {
        return true;
    }
    if (m_fd < 0 || samples == nullptr) {
        return false;
    }
    const std::uint64_t offset = m_dataBytes.load(std::memory_order_relaxed);
    const std::uint64_t bytes = std::uint64_t{count} * sizeof(std::int16_t);
    if (bytes > kMaxDataBytes - offset) {
        m_lastAppendError.store(EFBIG, std::memory_order_relaxed);
        m_failedAppends.fetch_add(1, std::memory_order_release);
        return false;
    }

    std::size_t written = 0;
    const int error = writeFully(m_fd, samples, static_cast<std::size_t>(bytes), kHeaderSize + offset, written);
    // Only whole samples count: a torn one is overwritten by the next append, or cut at close.
    m_dataBytes.store(offset + (written & ~std::size_t{1}), std::memory_order_release);
    if (error != 0) {
        m_lastAppendError.store(error, std::memory_order_relaxed);
        m_failedAppends.fetch_add(1, std::memory_order_release);
        return false;
    }
    return true;
}

std::uint64_t WavFileWriter::sampleCount() const {
    return m_dataBytes.load(std::memory_order_acquire) / sizeof(std::int16_t);
}

std::uint64_t WavFileWriter::failedAppendCount() const {
    return m_failedAppends.load(std::memory_order_acquire);
}

int WavFileWriter::lastAppendError() const {
    return failedAppendCount() > 0 ? m_lastAppendError.load(std::memory_order_relaxed) : 0;
}

std::optional<WavFileError> WavFileWriter::updateHeader() {
    std::lock_guard guard(m_headerLock);
    if (m_fd < 0) {
        return std::nullopt;
    }
    reportFailedAppendsLocked();
    return writeHeaderLocked(static_cast<std::uint32_t>(m_dataBytes.load(std::memory_order_acquire)));
}

std::optional<WavFileError> WavFileWriter::close() {
    std::lock_guard guard(m_headerLock);
    if (m_fd < 0) {
        return std::nullopt;
    }
    reportFailedAppendsLocked();
    const std::uint64_t dataBytes = m_dataBytes.load(std::memory_order_acquire);
    std::optional<WavFileError> result = writeHeaderLocked(static_cast<std::uint32_t>(dataBytes));
    if (::ftruncate(m_fd, static_cast<off_t>(kHeaderSize + dataBytes)) != 0 && !result) {
        result = WavFileError{WavFileError::Step::close, errno};
    }
    // On the disk itself before anyone reads it as finished: recognition and the history take it from
    // here, and a power cut after the dictation must not leave them a file the cache never wrote.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL && !result) {
        result = WavFileError{WavFileError::Step::close, errno};
    }
    // Linux releases the descriptor even when close() reports an error, so it is never retried.
    if (::close(m_fd) != 0 && !result) {
        result = WavFileError{WavFileError::Step::close, errno};
    }
    m_fd = -1;
    if (result) {
        qCWarning(lcWavFileWriter) << "Closing the recording file:" << result->description();
    }
    return result;
}

std::optional<WavFileError> WavFileWriter::writeHeaderLocked(std::uint32_t dataBytes) {
    const Header bytes = header(dataBytes);
    std::size_t written = 0;
    if (const int error = writeFully(m_fd, bytes.data(), bytes.size(), 0, written); error != 0) {
        return WavFileError{WavFileError::Step::writeHeader, error};
    }
    return std::nullopt;
}

void WavFileWriter::reportFailedAppendsLocked() {
    const std::uint64_t failures = m_failedAppends.load(std::memory_order_acquire);
    if (failures == m_reportedFailures) {
        return;
    }
    // Reported here rather than where they happen: the audio thread never logs.
    qCWarning(lcWavFileWriter).nospace() << (failures - m_reportedFailures)
                                         << " appends to the recording file failed; last error: "
                                         << QString::fromLocal8Bit(
                                                std::strerror(m_lastAppendError.load(std::memory_order_relaxed)));
    m_reportedFailures = failures;
}
