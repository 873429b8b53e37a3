/*
 * Reduces an audio file to a row of loudness values, one per bar. The length the file states
 * decides the way: short files are read from end to end through a WaveformAccumulator, longer ones
 * only in an excerpt per bar. Both ways ask `wanted` before each piece and give an empty row once
 * it says no, the same result as for a file that cannot be opened.
 */
#include "ui/history/AudioWaveformExtractor.h"

#include "platform/audio/AudioFileReader.h"
#include "ui/history/WaveformAccumulator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::size_t kPieceFrames = 16384;

// An empty function means that the caller never gives up.
bool isWanted(const AudioWaveformExtractor::StillWanted& wanted) {
    return !wanted || wanted();
}

// Every frame of the file.
std::vector<float> readThrough(AudioFileReader& reader, int barCount,
                               const AudioWaveformExtractor::StillWanted& wanted) {
    WaveformAccumulator loudness;
    std::vector<float> piece(kPieceFrames);
    while (true) {
        if (!isWanted(wanted)) {
            return {};
        }
        auto read = reader.read(piece.data(), piece.size());
        // A failed read discards what was gathered, whereas zero frames mark the normal end of the
        // file.
        if (!read) {
            return {};
        }
        if (read.value() == 0) {
            break;
        }
        loudness.add(piece.data(), read.value());
    }
    return loudness.bars(barCount);
}

// An excerpt at the start of each bar's window, by the length the file states.
std::vector<float> sampled(AudioFileReader& reader, int barCount, const AudioWaveformExtractor::StillWanted& wanted) {
    // Frames per bar, at least 1 so that a very short file still advances: 14,400,000 frames on
    // 150 bars give 96,000, and bar 2 starts at frame 192,000. The excerpt is limited to the
    // window, so it never runs into the next bar's.
    const std::int64_t window = std::max<std::int64_t>(reader.statedFrames() / barCount, 1);
    const auto excerpt = static_cast<std::size_t>(std::min<std::int64_t>(
        window, static_cast<std::int64_t>(AudioWaveformExtractor::kExcerptSeconds * reader.sampleRate())));
    std::vector<float> piece(excerpt);
    std::vector<float> values(static_cast<std::size_t>(barCount), 0.0F);
    for (int bar = 0; bar < barCount; ++bar) {
        if (!isWanted(wanted)) {
            return {};
        }
        // A bar whose place cannot be reached or read stays at 0 and the rest go on, since the
        // stated length may exceed what the file holds.
        if (!reader.seek(bar * window)) {
            continue;
        }
        const auto read = reader.read(piece.data(), piece.size());
        if (!read || read.value() == 0) {
            continue;
        }
        // Root mean square over the frames actually read, which may be fewer than asked for: 0.3
        // and 0.4 give the root of 0.125, about 0.35.
        double squares = 0;
        for (std::size_t i = 0; i < read.value(); ++i) {
            const double sample = piece[i];
            squares += sample * sample;
        }
        values[static_cast<std::size_t>(bar)] =
            static_cast<float>(std::sqrt(squares / static_cast<double>(read.value())));
    }
    return WaveformAccumulator::scaledToLoudest(std::move(values));
}

}  // namespace

std::vector<float> AudioWaveformExtractor::extractSamples(const QString& path, int barCount,
                                                          const StillWanted& wanted) {
    // Must come first, because the count later serves as a divisor and a vector size.
    if (barCount <= 0) {
        return {};
    }
    auto reader = AudioFileReader::open(path);
    if (!reader) {
        return {};
    }
    AudioFileReader& file = *reader.value();
    // A file that states no frames is read through, which does not need the length.
    if (static_cast<double>(file.statedFrames()) > kReadWholeSeconds * file.sampleRate()) {
        return sampled(file, barCount, wanted);
    }
    return readThrough(file, barCount, wanted);
}

std::vector<float> AudioWaveformExtractor::bars(const std::vector<float>& samples, int barCount) {
    WaveformAccumulator loudness;
    loudness.add(samples.data(), samples.size());
    return loudness.bars(barCount);
}
