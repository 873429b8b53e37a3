#include "ui/history/AudioWaveformExtractor.h"

#include "platform/audio/AudioFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

std::vector<float> AudioWaveformExtractor::extractSamples(const QString& path, int barCount) {
    if (barCount <= 0) {
        return {};
    }
    const auto decoded = AudioFiles::decodeToMono(path);
    if (!decoded || decoded.value().samples.empty()) {
        return {};
    }
    return bars(decoded.value().samples, barCount);
}

std::vector<float> AudioWaveformExtractor::bars(const std::vector<float>& samples, int barCount) {
    if (barCount <= 0 || samples.empty()) {
        return {};
    }
    // Frame counts are 32-bit, as a player's buffer counts them; a longer file is measured over its first
    // 2^32 - 1 frames (about 74 hours at 16 kHz).
    const std::size_t length = std::min<std::size_t>(samples.size(), std::numeric_limits<std::uint32_t>::max());
    const std::size_t bars = static_cast<std::size_t>(barCount);
    const std::size_t window = std::max<std::size_t>(length / bars, 1);
    std::vector<float> values(bars, 0.0F);
    for (std::size_t i = 0; i < bars; ++i) {
        const std::size_t start = i * window;
        if (start >= length) {
            break;
        }
        const std::size_t end = std::min(start + window, length);
        float sum = 0.0F;
        for (std::size_t frame = start; frame < end; ++frame) {
            sum += samples[frame] * samples[frame];
        }
        values[i] = std::sqrt(sum / static_cast<float>(end - start));
    }
    const float peak = *std::max_element(values.begin(), values.end());
    if (peak > 0.0F) {
        for (float& value : values) {
            value /= peak;
        }
    }
    return values;
}
