#pragma once

#include <cstddef>
#include <cstdint>

// Where a player's samples come from: a sound held in memory, or a file read while it plays. Used by one
// thread at a time (a player calls it under its connection's lock).
class SoundSource {
public:
    virtual ~SoundSource() = default;

    virtual std::uint32_t sampleRate() const = 0;
    virtual std::uint32_t channels() const = 0;
    // The length of one pass.
    virtual std::size_t frames() const = 0;
    // Interleaved frames from `frame` (below frames()) on: at most `count` of them, and at least one;
    // `count` comes back as how many. The samples stay valid until the next call.
    virtual const float* framesAt(std::size_t frame, std::size_t& count) = 0;

    double duration() const { return static_cast<double>(frames()) / static_cast<double>(sampleRate()); }
};
