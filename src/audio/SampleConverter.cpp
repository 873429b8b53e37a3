#include "audio/SampleConverter.h"

#include <algorithm>
#include <cmath>
#include <limits>

// This file's arithmetic must not be contracted into fused multiply-adds (the target builds it with
// -ffp-contract=off): the interpolation is a subtraction, a multiplication and two additions, each
// rounded to single precision, and a fused step rounds differently, which would make the same input
// record different samples on CPUs with and without FMA.

namespace {

constexpr float kFullScale = 32767.0f;
constexpr float kMostNegative = -32768.0f;

// Rates that make the ratio meaningless would otherwise turn into undefined conversions below.
bool usableRate(double rate) {
    return std::isfinite(rate) && rate > 0.0;
}

// The product truncated to 32 bits; out-of-range products (absurdly low rates) saturate rather than
// invoke undefined behaviour.
std::uint32_t truncatedCount(double product) {
    if (!(product > 0.0)) {
        return 0;
    }
    if (product >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(product);
}

std::int16_t toSample(float sum, std::uint32_t channels) {
    float value = sum / static_cast<float>(channels) * kFullScale;
    // Written so that NaN takes the second branch and becomes full scale, as in the recording format.
    if (value < kFullScale) {
        value = std::max(value, kMostNegative);
    } else {
        value = kFullScale;
    }
    return static_cast<std::int16_t>(value);
}

}  // namespace

std::uint32_t SampleConverter::conversionCapacity(double deviceSampleRate) {
    if (!usableRate(deviceSampleRate)) {
        return 0;
    }
    const std::uint32_t count = truncatedCount(kOutputSampleRate / deviceSampleRate * kMaxFramesPerBlock);
    return count == std::numeric_limits<std::uint32_t>::max() ? count : count + 1;
}

std::uint32_t SampleConverter::renderCapacity(std::uint32_t channels) {
    return channels * kMaxFramesPerBlock;
}

std::uint32_t SampleConverter::outputCount(double deviceSampleRate, std::uint32_t frames) {
    if (!usableRate(deviceSampleRate)) {
        return 0;
    }
    return truncatedCount(kOutputSampleRate / deviceSampleRate * frames);
}

std::size_t SampleConverter::convert(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
                                     double deviceSampleRate, std::int16_t* output,
                                     std::size_t outputCapacity) noexcept {
    if (interleaved == nullptr || output == nullptr || frames == 0 || channels == 0) {
        return 0;
    }
    const std::uint32_t count = outputCount(deviceSampleRate, frames);
    if (count == 0 || outputCapacity < count) {
        return 0;
    }

    if (deviceSampleRate == kOutputSampleRate) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float* frame = interleaved + std::size_t{i} * channels;
            float sum = 0.0f;
            for (std::uint32_t j = 0; j < channels; ++j) {
                sum += frame[j];
            }
            output[i] = toSample(sum, channels);
        }
        return frames;
    }

    const double ratio = kOutputSampleRate / deviceSampleRate;
    const std::uint32_t lastFrame = frames - 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const double position = i / ratio;
        const double whole = std::trunc(position);
        // A position past the block (only possible for counts near 2^32) still lands on its last frame.
        const std::uint32_t index =
            whole >= static_cast<double>(lastFrame) ? lastFrame : static_cast<std::uint32_t>(whole);
        const std::uint32_t a = index;
        const std::uint32_t b = std::min(lastFrame, index + 1);
        const float fraction = static_cast<float>(position - whole);
        const float* frameA = interleaved + std::size_t{a} * channels;
        const float* frameB = interleaved + std::size_t{b} * channels;
        float sum = 0.0f;
        for (std::uint32_t j = 0; j < channels; ++j) {
            const float xa = frameA[j];
            const float xb = frameB[j];
            sum += xa + (xb - xa) * fraction;
        }
        output[i] = toSample(sum, channels);
    }
    return count;
}

void SampleConverter::configure(double deviceSampleRate, std::uint32_t channels) {
    m_deviceSampleRate = deviceSampleRate;
    m_channels = channels;
    m_capacity = conversionCapacity(deviceSampleRate);
    m_buffer = m_capacity > 0 ? std::make_unique<std::int16_t[]>(m_capacity) : nullptr;
}

void SampleConverter::reconfigure(double deviceSampleRate, std::uint32_t channels) {
    const std::uint32_t needed = conversionCapacity(deviceSampleRate);
    if (needed > m_capacity) {
        m_buffer = std::make_unique<std::int16_t[]>(needed);
        m_capacity = needed;
    }
    m_deviceSampleRate = deviceSampleRate;
    m_channels = channels;
}

void SampleConverter::clear() {
    m_deviceSampleRate = 0.0;
    m_channels = 0;
    m_capacity = 0;
    m_buffer.reset();
}

std::span<const std::int16_t> SampleConverter::convert(const float* interleaved, std::uint32_t frames) noexcept {
    const std::size_t count = convert(interleaved, frames, m_channels, m_deviceSampleRate, m_buffer.get(), m_capacity);
    return {m_buffer.get(), count};
}
