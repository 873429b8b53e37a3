#pragma once

#include <cstddef>
#include <optional>

// The capture engine's two level readings of one block, in dB full scale: the RMS and the largest
// absolute sample over every channel value of the block.
struct AudioLevels {
    // The reading before the first block and after a stop: below anything a live block can give.
    static constexpr float kNoSignalDb = -160.0f;
    // Amplitudes below this count as this, so a silent block reads −120 dB instead of −∞.
    static constexpr float kAmplitudeFloor = 0.000001f;

    float averagePowerDb = kNoSignalDb;
    float peakPowerDb = kNoSignalDb;

    friend bool operator==(const AudioLevels&, const AudioLevels&) = default;

    // One pass in single precision over `frames` × `channels` interleaved samples. Real-time safe.
    // Nothing for an empty block (no data, no frames or no channels): the caller keeps its last reading.
    static std::optional<AudioLevels> measure(const float* interleaved, std::size_t channels,
                                              std::size_t frames) noexcept;
};
