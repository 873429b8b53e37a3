#pragma once

#include "audio/WavFileError.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

// The recording file: RIFF/WAVE, integer PCM, 1 channel, 16000 Hz, 16-bit little-endian, a plain
// 44-byte header followed by the samples in capture order.
//
// The file is readable at every moment, not only after close():
// - open() writes a header whose sizes are the "length unknown" value 0xFFFFFFFF, which streaming
//   readers take as "read to the end of the file";
// - updateHeader() writes the true sizes of what has been appended so far; the owner calls it
//   periodically (every quarter of a second bounds what a kill can hide from a plain reader to that)
//   from a non-real-time thread: the audio thread only ever appends, so a header write never delays a block;
// - close() writes the final sizes.
// A process that dies mid-recording therefore leaves a file that readers accept as it is, holding at
// least the audio up to the last update, and that WavFileRepair restores to its full length.
//
// Threads: append() from one thread at a time (the set-up side for the lookback, then the audio
// thread); updateHeader() from any other thread while appends go on; open() and close() only when no
// append can be running.
class WavFileWriter {
public:
    static constexpr std::uint32_t kSampleRate = 16000;
    static constexpr std::uint16_t kChannels = 1;
    static constexpr std::uint16_t kBitsPerSample = 16;
    static constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
    static constexpr std::uint32_t kByteRate = kSampleRate * kBlockAlign;
    static constexpr std::size_t kHeaderSize = 44;
    // The size both header fields carry until the first update: "unknown, read to the end".
    static constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;
    // The RIFF size field (36 + data bytes) must stay representable; about 37 hours of audio.
    static constexpr std::uint64_t kMaxDataBytes = (std::uint64_t{0xFFFFFFFF} - 36) & ~std::uint64_t{1};

    using Header = std::array<std::uint8_t, kHeaderSize>;
    // The header for `dataBytes` bytes of samples; with kUnknownSize, both sizes are kUnknownSize.
    static Header header(std::uint32_t dataBytes);

    WavFileWriter() = default;
    ~WavFileWriter();

    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Replaces whatever is at `path` with a new recording file holding only the header. A file that
    // cannot be removed fails with removeExisting and its errno. The file is private to the user.
    // An open writer is closed first.
    [[nodiscard]] std::optional<WavFileError> open(const QString& path);

    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // Appends samples with plain pwrite() calls; no allocation, no lock, no log, so the real-time
    // thread may call it. False when not everything reached the file: the samples that did stay
    // counted, a torn half sample is overwritten by the next append, and the failure is counted for
    // the next updateHeader() or close() to report.
    bool append(const std::int16_t* samples, std::size_t count) noexcept;

    // Samples in the file so far.
    std::uint64_t sampleCount() const;
    // Appends that did not fully reach the file since open().
    std::uint64_t failedAppendCount() const;
    // errno of the last append that did not fully reach the file since open(), else 0. Any thread.
    int lastAppendError() const;

    // Writes the current sizes into the header. Logs appends that failed since the last report.
    [[nodiscard]] std::optional<WavFileError> updateHeader();

    // Writes the final sizes, cuts anything past the last whole sample, waits until the file is on the
    // disk and closes. The file is a complete WAV file afterwards even when an error is returned for a
    // late step. Does nothing when not open.
    std::optional<WavFileError> close();

private:
    std::optional<WavFileError> writeHeaderLocked(std::uint32_t dataBytes);
    void reportFailedAppendsLocked();

    int m_fd = -1;
    QString m_path;

    // Bytes of whole samples after the header: the append side is the only writer; header updates
    // read it on another thread.
    std::atomic<std::uint64_t> m_dataBytes{0};
    std::atomic<std::uint64_t> m_failedAppends{0};
    std::atomic<int> m_lastAppendError{0};

    // Serialises header writes and close; never taken by append().
    std::mutex m_headerLock;
    std::uint64_t m_reportedFailures = 0;
};
