#include "audio/LookbackRingBuffer.h"

#include "audio/WavFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

std::size_t capacityFor(double durationSeconds, double sampleRate) {
    const double product = durationSeconds * sampleRate;
    // Also rejects NaN: the comparison is false for it.
    if (!(product >= 1.0)) {
        return 0;
    }
    return static_cast<std::size_t>(std::trunc(product));
}

}  // namespace

LookbackRingBuffer::LookbackRingBuffer(double durationSeconds, double sampleRate)
    : m_capacity(capacityFor(durationSeconds, sampleRate)), m_buffer(std::make_unique<std::int16_t[]>(m_capacity)) {}

std::size_t LookbackRingBuffer::sampleCount() const {
    std::lock_guard guard(m_lock);
    return m_sampleCount;
}

std::size_t LookbackRingBuffer::writeHead() const {
    std::lock_guard guard(m_lock);
    return m_writeHead;
}

void LookbackRingBuffer::write(const std::int16_t* samples, std::size_t count) noexcept {
    if (count == 0 || m_capacity == 0 || samples == nullptr) {
        return;
    }
    // Samples that a longer write would overwrite within the same call are never copied; the layout
    // is the same as storing them one by one.
    const std::size_t skipped = count > m_capacity ? count - m_capacity : 0;
    const std::size_t kept = count - skipped;

    std::lock_guard guard(m_lock);
    const std::size_t start = (m_writeHead + skipped % m_capacity) % m_capacity;
    const std::size_t firstRun = std::min(kept, m_capacity - start);
    std::memcpy(m_buffer.get() + start, samples + skipped, firstRun * sizeof(std::int16_t));
    std::memcpy(m_buffer.get(), samples + skipped + firstRun, (kept - firstRun) * sizeof(std::int16_t));
    m_writeHead = (start + kept) % m_capacity;
    m_sampleCount = std::min(m_capacity, m_sampleCount + kept);
}

std::vector<std::int16_t> LookbackRingBuffer::drain() {
    // Sized before taking the lock, so the callback never waits for an allocation.
    std::vector<std::int16_t> samples(m_capacity);

    std::lock_guard guard(m_lock);
    const std::size_t count = m_sampleCount;
    if (count == 0) {
        return {};
    }
    const std::size_t oldest = (m_writeHead + m_capacity - count) % m_capacity;
    const std::size_t firstRun = std::min(count, m_capacity - oldest);
    std::memcpy(samples.data(), m_buffer.get() + oldest, firstRun * sizeof(std::int16_t));
    std::memcpy(samples.data() + firstRun, m_buffer.get(), (count - firstRun) * sizeof(std::int16_t));
    m_sampleCount = 0;
    samples.resize(count);
    return samples;
}

std::size_t LookbackRingBuffer::flush(WavFileWriter& file) {
    const std::vector<std::int16_t> samples = drain();
    if (samples.empty()) {
        return 0;
    }
    // Unchecked like any block append: a failure shows in the writer's failure count.
    (void)file.append(samples.data(), samples.size());
    return samples.size();
}

void LookbackRingBuffer::reset() noexcept {
    std::lock_guard guard(m_lock);
    m_writeHead = 0;
    m_sampleCount = 0;
}
