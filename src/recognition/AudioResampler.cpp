#include "recognition/AudioResampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Zero crossings of the sinc on each side at the output's band edge: enough stop-band for speech.
constexpr int kZeroCrossings = 16;
// Kernel table steps per input sample; the kernel is linearly interpolated between them.
constexpr int kTableResolution = 512;
// The pass band ends a little below the output's Nyquist frequency so the filter's slope fits under it.
constexpr double kBandEdge = 0.95;

double blackman(double x) {  // x in [0, 1]: 0 at the centre, 1 at the edge
    const double phase = std::numbers::pi * (1.0 + x);
    return 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
}

}  // namespace

std::vector<float> AudioResampler::resample(std::span<const float> input, int inputRate, int outputRate) {
    if (inputRate == outputRate || inputRate <= 0 || outputRate <= 0 || input.empty()) {
        return std::vector<float>(input.begin(), input.end());
    }
    const double ratio = static_cast<double>(outputRate) / inputRate;
    // Cut-off as a fraction of the input's Nyquist frequency: below the output's when downsampling.
    const double cutoff = std::min(1.0, ratio) * kBandEdge;
    const double halfWidth = kZeroCrossings / cutoff;  // in input samples
    const int tableSize = static_cast<int>(std::ceil(halfWidth * kTableResolution)) + 2;

    std::vector<float> kernel(static_cast<std::size_t>(tableSize));
    for (int i = 0; i < tableSize; ++i) {
        const double distance = static_cast<double>(i) / kTableResolution;
        if (distance >= halfWidth) {
            kernel[static_cast<std::size_t>(i)] = 0.0f;
            continue;
        }
        const double x = cutoff * distance;
        const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        kernel[static_cast<std::size_t>(i)] = static_cast<float>(cutoff * sinc * blackman(distance / halfWidth));
    }
    auto tap = [&](double distance) {
        const double position = std::abs(distance) * kTableResolution;
        const auto index = static_cast<std::size_t>(position);
        if (index + 1 >= kernel.size()) {
            return 0.0f;
        }
        const auto fraction = static_cast<float>(position - static_cast<double>(index));
        return kernel[index] + (kernel[index + 1] - kernel[index]) * fraction;
    };

    const auto inputCount = static_cast<std::int64_t>(input.size());
    const std::int64_t outputCount = inputCount * outputRate / inputRate;
    std::vector<float> output(static_cast<std::size_t>(outputCount));
    const auto reach = static_cast<std::int64_t>(std::ceil(halfWidth));
    for (std::int64_t i = 0; i < outputCount; ++i) {
        const double centre = static_cast<double>(i) * inputRate / outputRate;
        const auto base = static_cast<std::int64_t>(centre);
        const std::int64_t first = std::max<std::int64_t>(0, base - reach + 1);
        const std::int64_t last = std::min<std::int64_t>(inputCount - 1, base + reach);
        double sum = 0.0;
        for (std::int64_t k = first; k <= last; ++k) {
            sum += static_cast<double>(input[static_cast<std::size_t>(k)] * tap(centre - static_cast<double>(k)));
        }
        output[static_cast<std::size_t>(i)] = static_cast<float>(sum);
    }
    return output;
}
