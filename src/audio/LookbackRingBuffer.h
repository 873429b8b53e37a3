#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class WavFileWriter;

// The last moments of converted standby audio (16 kHz mono), so a recording can begin with what was
// said just before the key went down. The capture callback writes every standby block; the set-up
// side drains it into the recording file when a recording starts and empties it on every return to
// standby or change of device.
//
// One writer (the real-time callback) and one drainer (the set-up queue) may overlap: the lock is
// held only for index updates and in-memory copies, never across file I/O, so the callback waits at
// most for one copy of a full ring.
class LookbackRingBuffer {
public:
    // What the capture engine keeps: 0.75 s at 16 kHz, 12000 samples.
    static constexpr double kDefaultDurationSeconds = 0.75;
    static constexpr double kDefaultSampleRate = 16000.0;

    // Capacity is durationSeconds × sampleRate truncated toward zero (0 for a negative or
    // not-a-number product: such a ring stores nothing). Allocates and zero-fills once, here.
    LookbackRingBuffer(double durationSeconds = kDefaultDurationSeconds, double sampleRate = kDefaultSampleRate);

    LookbackRingBuffer(const LookbackRingBuffer&) = delete;
    LookbackRingBuffer& operator=(const LookbackRingBuffer&) = delete;

    std::size_t capacity() const { return m_capacity; }
    std::size_t sampleCount() const;
    std::size_t writeHead() const;

    // Real-time safe: appends, overwriting the oldest samples once full, so only the last
    // `capacity` samples of a long write remain. Allocates nothing.
    void write(const std::int16_t* samples, std::size_t count) noexcept;

    // The valid samples, oldest first, and the ring empty afterwards; the write head stays where it
    // is, so later writes continue the stream. Allocates: set-up side only.
    std::vector<std::int16_t> drain();

    // Drains into the file in one append after the lock is released; returns the number of samples
    // (0, and the file untouched, when the ring was empty).
    std::size_t flush(WavFileWriter& file);

    // Forgets every sample; the storage keeps its stale contents, which are no longer valid.
    void reset() noexcept;

private:
    const std::size_t m_capacity;
    const std::unique_ptr<std::int16_t[]> m_buffer;

    // Uncontended it costs one atomic exchange; contended it waits at most for one copy.
    mutable std::mutex m_lock;
    std::size_t m_writeHead = 0;
    std::size_t m_sampleCount = 0;
};
