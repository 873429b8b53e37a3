#pragma once

#include <QString>

#include <functional>
#include <vector>

// Reduces a recording to a row of bar heights for its waveform: the loudness (root mean square) of
// equal windows of the file, scaled so that the loudest bar is exactly 1. The file is read piece by
// piece, never held whole: a recording up to kReadWholeSeconds is read through; of a longer one only an
// excerpt at the start of each bar's window is read, so that even a file of many hours takes a moment.
// Stateless and safe on any thread.
class AudioWaveformExtractor {
public:
    // Read through in well under a second for a WAV, a few for an M4A.
    static constexpr double kReadWholeSeconds = 600.0;
    // What is read of each bar's window of a longer recording.
    static constexpr double kExcerptSeconds = 0.25;

    // Asked between pieces; false ends the reading with no bars.
    using StillWanted = std::function<bool()>;

    // `barCount` values in 0…1 from the file's mono mix at its own sample rate, or none when the file
    // cannot be read, is empty, `barCount` is not positive, or the bars stop being wanted.
    static std::vector<float> extractSamples(const QString& path, int barCount, const StillWanted& wanted = {});

    // The same from samples already decoded. Windows are len / barCount frames (at least one); frames
    // past the last whole window do not count, and bars past the end of a short recording are 0. A silent
    // recording gives zeros, unscaled.
    static std::vector<float> bars(const std::vector<float>& samples, int barCount);
};
