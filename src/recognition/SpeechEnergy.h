#pragma once

#include <cstddef>
#include <vector>

// How loud a stretch of a recording is, by the one rule both engines use to tell speech from the quiet
// between words: a 50 ms window whose RMS is above kSpeechRms holds speech.
namespace SpeechEnergy {

// Full scale is 1.0.
constexpr float kSpeechRms = 0.005f;

// The RMS of `count` samples, in single precision as the recogniser sees them; 0 for none.
float rms(const float* samples, std::size_t count);

// Whether a window of 50 ms anywhere in the samples holds speech. A recording shorter than one window
// is judged whole.
bool holdsSpeech(const std::vector<float>& samples, int sampleRate);

}  // namespace SpeechEnergy
