#pragma once

#include <QString>

#include <vector>

// Reduces a recording to a row of bar heights for its waveform: the loudness (root mean square) of
// equal windows of the file, scaled so that the loudest bar is exactly 1. Stateless and safe on any
// thread.
class AudioWaveformExtractor {
public:
    AudioWaveformExtractor() = delete;

    // `barCount` values in 0…1 from the file's mono mix at its own sample rate, or none when the file
    // cannot be read, is empty, or `barCount` is not positive.
    static std::vector<float> extractSamples(const QString& path, int barCount);

    // The same from samples already decoded. Windows are len / barCount frames (at least one); frames
    // past the last whole window do not count, and bars past the end of a short recording are 0. A silent
    // recording gives zeros, unscaled.
    static std::vector<float> bars(const std::vector<float>& samples, int barCount);
};
