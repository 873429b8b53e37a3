/*
 * Reduces one block of samples to RMS and peak decibels in a single pass without allocating.
 */
#include "audio/AudioLevels.h"

#include <algorithm>
#include <cmath>

std::optional<AudioLevels> AudioLevels::measure(const float* interleaved, std::size_t channels,
                                                std::size_t frames) noexcept {
    const std::size_t count = channels * frames;
    // A zero count would make the mean below divide by zero.
    if (interleaved == nullptr || count == 0) {
        return std::nullopt;
    }
    float sumOfSquares = 0.0f;
    float peak = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float sample = interleaved[i];
        sumOfSquares += sample * sample;
        peak = std::max(peak, std::fabs(sample));
    }
    const float rms = std::sqrt(sumOfSquares / static_cast<float>(count));
    // Amplitudes take the factor 20: a block of constant 0.5 reads about −6 dB in both.
    return AudioLevels{20.0f * std::log10(std::max(rms, kAmplitudeFloor)),
                       20.0f * std::log10(std::max(peak, kAmplitudeFloor))};
}
