#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The loudness of a recording streamed through it, kept in a bounded number of blocks: the sums of
// squares of equal runs of frames, which merge pairwise (doubling in length) whenever they would pass
// kMaxBlocks. At the end it answers the bars of the waveform: the root mean square of equal windows of
// the frames, len / barCount each (at least one), frames past the last whole window left out and bars
// past the end of a short recording 0, scaled so that the loudest bar is exactly 1 (a silent recording
// gives zeros, unscaled). Exact while the recording has no more frames than kMaxBlocks; beyond, a
// window's edges fall inside blocks and are taken pro rata, some thousandths of its loudness at most.
class WaveformAccumulator {
public:
    static constexpr std::size_t kMaxBlocks = 1 << 17;

    void add(const float* samples, std::size_t count);
    std::int64_t frames() const { return m_frames; }
    std::vector<float> bars(int barCount) const;

    // Every value divided by the largest, when that is above 0.
    static std::vector<float> scaledToLoudest(std::vector<float> values);

private:
    void closeBlock();
    // The sum of squares of frames [0, end), within the blocks' resolution; `prefix` holds the sums of
    // the closed blocks before each.
    double squaresBefore(std::int64_t end, const std::vector<double>& prefix) const;

    std::vector<double> m_blocks;
    std::int64_t m_blockFrames = 1;
    double m_open = 0;  // the block being filled
    std::int64_t m_openFrames = 0;
    std::int64_t m_frames = 0;
};
