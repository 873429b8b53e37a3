#include "platform/audio/LiveAudioFeed.h"

#include <algorithm>
#include <atomic>
#include <cstring>

struct LiveAudioFeed::Channel {
    explicit Channel(std::size_t size) : capacity(size), buffer(new std::int16_t[size]) {}

    void end(Ending reason) noexcept {
        Ending expected = Ending::none;
        if (reason != Ending::none && ending.compare_exchange_strong(expected, reason, std::memory_order_acq_rel)) {
            wake();
        }
    }

    // Lets a waiting reader look again: bumped after every write and at the end.
    void wake() noexcept {
        signal.fetch_add(1, std::memory_order_release);
        signal.notify_all();
    }

    const std::size_t capacity;
    const std::unique_ptr<std::int16_t[]> buffer;
    // Running totals; their difference is what waits in the buffer.
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> consumed{0};
    std::atomic<Ending> ending{Ending::none};
    std::atomic<std::uint32_t> signal{0};
};

const char* LiveAudioFeed::endingName(Ending ending) {
    switch (ending) {
    case Ending::none:
        return "running";
    case Ending::finished:
        return "finished";
    case Ending::deviceSwitched:
        return "device switch";
    case Ending::overflowed:
        return "reader fell behind";
    case Ending::writeFailed:
        return "recording file write failed";
    case Ending::abandoned:
        return "recording abandoned";
    }
    return "?";
}

LiveAudioFeed::LiveAudioFeed(std::size_t capacity) : m_channel(std::make_shared<Channel>(capacity)) {}

LiveAudioFeed::~LiveAudioFeed() {
    end(Ending::abandoned);
}

LiveAudioFeed::Reader LiveAudioFeed::reader() const {
    return Reader(m_channel);
}

void LiveAudioFeed::write(const std::int16_t* samples, std::size_t count) noexcept {
    Channel& channel = *m_channel;
    if (count == 0 || channel.ending.load(std::memory_order_acquire) != Ending::none) {
        return;
    }
    const std::uint64_t written = channel.written.load(std::memory_order_relaxed);
    const std::uint64_t consumed = channel.consumed.load(std::memory_order_acquire);
    if (count > channel.capacity - static_cast<std::size_t>(written - consumed)) {
        end(Ending::overflowed);
        return;
    }
    const std::size_t at = static_cast<std::size_t>(written % channel.capacity);
    const std::size_t first = std::min(count, channel.capacity - at);
    std::memcpy(channel.buffer.get() + at, samples, first * sizeof(std::int16_t));
    std::memcpy(channel.buffer.get(), samples + first, (count - first) * sizeof(std::int16_t));
    channel.written.store(written + count, std::memory_order_release);
    channel.wake();
}

void LiveAudioFeed::end(Ending ending) noexcept {
    m_channel->end(ending);
}

LiveAudioFeed::Ending LiveAudioFeed::ending() const noexcept {
    return m_channel->ending.load(std::memory_order_acquire);
}

std::size_t LiveAudioFeed::Reader::read(std::int16_t* out, std::size_t max) noexcept {
    Channel& channel = *m_channel;
    const std::uint64_t consumed = channel.consumed.load(std::memory_order_relaxed);
    const std::uint64_t written = channel.written.load(std::memory_order_acquire);
    const std::size_t count = std::min(static_cast<std::size_t>(written - consumed), max);
    if (count == 0) {
        return 0;
    }
    const std::size_t at = static_cast<std::size_t>(consumed % channel.capacity);
    const std::size_t first = std::min(count, channel.capacity - at);
    std::memcpy(out, channel.buffer.get() + at, first * sizeof(std::int16_t));
    std::memcpy(out + first, channel.buffer.get(), (count - first) * sizeof(std::int16_t));
    channel.consumed.store(consumed + count, std::memory_order_release);
    return count;
}

LiveAudioFeed::Ending LiveAudioFeed::Reader::ending() const noexcept {
    return m_channel->ending.load(std::memory_order_acquire);
}

void LiveAudioFeed::Reader::abandon() noexcept {
    m_channel->end(Ending::abandoned);
}

void LiveAudioFeed::Reader::wait() const noexcept {
    const Channel& channel = *m_channel;
    for (;;) {
        // Taken before looking, so a write or an end between the look and the wait ends the wait at once.
        const std::uint32_t seen = channel.signal.load(std::memory_order_acquire);
        if (channel.written.load(std::memory_order_acquire) != channel.consumed.load(std::memory_order_relaxed) ||
            channel.ending.load(std::memory_order_acquire) != Ending::none) {
            return;
        }
        channel.signal.wait(seen, std::memory_order_acquire);
    }
}
