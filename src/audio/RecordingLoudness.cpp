/*
 * Judges samples in memory or a file by the same short blocks, and the first block with audio
 * settles the answer. Silence is therefore reported only after the whole input has been examined.
 */
#include "audio/RecordingLoudness.h"

#include "audio/AudioLevels.h"
#include "audio/AudioMeter.h"
#include "platform/audio/AudioFileReader.h"

#include <algorithm>
#include <vector>

namespace {

bool blockHasAudio(const float* samples, std::size_t frames) {
    const auto levels = AudioLevels::measure(samples, 1, frames);
    return levels && AudioMeter::indicatesAudio(levels->averagePowerDb);
}

}  // namespace

std::size_t RecordingLoudness::blockFrames(int sampleRate) {
    // 16000 Hz gives 160 frames. Below 100 Hz the division gives 0, and the minimum of 1 keeps the
    // loop in ofSamples() advancing.
    return std::max<std::size_t>(1, static_cast<std::size_t>(sampleRate) * kBlockMilliseconds / 1000);
}

RecordingSound RecordingLoudness::ofSamples(const float* samples, std::size_t count, int sampleRate) {
    const std::size_t block = blockFrames(sampleRate);
    for (std::size_t start = 0; start < count; start += block) {
        // The last block may be short: 400 samples at 16000 Hz are judged as 160, 160 and 80.
        if (blockHasAudio(samples + start, std::min(block, count - start))) {
            return RecordingSound::audible;
        }
    }
    return RecordingSound::silent;
}

RecordingSound RecordingLoudness::ofFile(const QString& path) {
    auto opened = AudioFileReader::open(path);
    if (!opened) {
        return RecordingSound::unknown;
    }
    AudioFileReader& reader = *opened.value();
    std::vector<float> block(blockFrames(reader.sampleRate()));
    while (true) {
        const auto read = reader.read(block.data(), block.size());
        if (!read) {
            // A failure midway discards the silence found so far, since the unread rest might hold
            // sound.
            return RecordingSound::unknown;
        }
        if (read.value() == 0) {
            return RecordingSound::silent;
        }
        if (blockHasAudio(block.data(), read.value())) {
            return RecordingSound::audible;
        }
    }
}
