#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A recording's samples as they are captured, for a reader that works on them while the user still
// speaks (the system speech engine decodes a dictation as it comes). The capture engine writes each
// block right after it went into the recording file, so a feed that ends `finished` carried exactly the
// file's samples in the file's order. Every other ending means the reader got less than the file holds,
// and whoever reads the feed then goes back to the file.
//
// Threads: one writer at a time (the capture engine hands over between its threads under a lock of its
// own) and one reader. write() allocates nothing, takes no lock and never waits, so the real-time
// capture thread may call it: a block that does not fit ends the feed as `overflowed` instead. The
// buffer is made once, by the constructor.
//
// This object is the writing end, shared by everyone who writes or may still write: when the last of
// them lets go of a feed that has not ended, it ends as `abandoned`, so a reader never waits for a
// recording that nobody records any more. The reading end is a Reader.
class LiveAudioFeed {
public:
    enum class Ending { none, finished, deviceSwitched, overflowed, writeFailed, abandoned };
    // For the log: "finished", "device switch", …
    static const char* endingName(Ending ending);

    // How far the reader may fall behind before the feed overflows: 30 s of 16 kHz audio, about 1 MB.
    static constexpr std::size_t kDefaultCapacity = 30 * 16000;

    class Reader;

    explicit LiveAudioFeed(std::size_t capacity = kDefaultCapacity);
    ~LiveAudioFeed();
    LiveAudioFeed(const LiveAudioFeed&) = delete;
    LiveAudioFeed& operator=(const LiveAudioFeed&) = delete;

    Reader reader() const;

    // Appends the samples; ignored once the feed has ended.
    void write(const std::int16_t* samples, std::size_t count) noexcept;
    // Every sample is written: the reader may read to the end.
    void finish() noexcept { end(Ending::finished); }
    // The first ending sticks; later ones change nothing.
    void end(Ending ending) noexcept;
    Ending ending() const noexcept;

private:
    struct Channel;
    std::shared_ptr<Channel> m_channel;
};

class LiveAudioFeed::Reader {
public:
    // Copies up to `max` of the samples that have arrived, oldest first; 0 when none is waiting.
    std::size_t read(std::int16_t* out, std::size_t max) noexcept;
    // How the feed ended, or `none` while it runs. Once it says `finished`, everything written can be read.
    Ending ending() const noexcept;
    // Blocks until a sample is waiting or the feed has ended.
    void wait() const noexcept;
    // The reader gives up: a feed still running ends as `abandoned`, and its writers' samples go nowhere.
    void abandon() noexcept;

private:
    friend class LiveAudioFeed;
    explicit Reader(std::shared_ptr<Channel> channel) : m_channel(std::move(channel)) {}

    std::shared_ptr<Channel> m_channel;
};
