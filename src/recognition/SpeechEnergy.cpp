#include "recognition/SpeechEnergy.h"

#include <algorithm>
#include <cmath>

namespace SpeechEnergy {

float rms(const float* samples, std::size_t count) {
    if (count == 0) {
        return 0.0f;
    }
    float sumOfSquares = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        sumOfSquares += samples[i] * samples[i];
    }
    return std::sqrt(sumOfSquares / static_cast<float>(count));
}

bool holdsSpeech(const std::vector<float>& samples, int sampleRate) {
    const auto window = static_cast<std::size_t>(std::max(1, sampleRate / 20));
    for (std::size_t start = 0; start < samples.size(); start += window) {
        const std::size_t length = std::min(window, samples.size() - start);
        if (rms(samples.data() + start, length) > kSpeechRms) {
            return true;
        }
    }
    return false;
}

}  // namespace SpeechEnergy
