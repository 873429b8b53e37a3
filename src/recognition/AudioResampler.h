#pragma once

#include <span>
#include <vector>

// Changes the sample rate of mono float audio with a windowed-sinc low-pass, so that a 44.1 or 48 kHz file
// reaches the recogniser without the aliasing that plain interpolation folds into the speech band.
class AudioResampler {
public:
    // floor(n × outputRate ÷ inputRate) samples; the input itself when the rates are equal.
    static std::vector<float> resample(std::span<const float> input, int inputRate, int outputRate);
};
