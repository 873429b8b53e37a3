#pragma once

#include "core/RecordingSound.h"

#include <QString>

#include <cstddef>

// Whether a recording held sound, by the rule the recorder applies while it records (its "No Audio
// Detected" warning): a block of about 10 ms whose RMS level AudioMeter::indicatesAudio() takes for audio.
// One notion of a silent microphone for the warning during a dictation and for what is told of it after.
class RecordingLoudness {
public:
    RecordingLoudness() = delete;

    // The sound server hands the capture engine blocks of this length: a file is judged in the same slices,
    // so a click too short to lift one block's level does not count here either.
    static constexpr int kBlockMilliseconds = 10;

    // Mono samples at `sampleRate`. No samples at all is silence.
    static RecordingSound ofSamples(const float* samples, std::size_t count, int sampleRate);
    // Any file FFmpeg reads, a block at a time, stopping at the first block with audio; unknown when the
    // file cannot be opened or read to its end. Blocks; any thread.
    static RecordingSound ofFile(const QString& path);

private:
    static std::size_t blockFrames(int sampleRate);
};
