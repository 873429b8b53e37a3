#include "ui/history/WaveformAccumulator.h"

#include <algorithm>
#include <cmath>

void WaveformAccumulator::add(const float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const double sample = samples[i];
        m_open += sample * sample;
        if (++m_openFrames == m_blockFrames) {
            closeBlock();
        }
    }
    m_frames += static_cast<std::int64_t>(count);
}

void WaveformAccumulator::closeBlock() {
    m_blocks.push_back(m_open);
    m_open = 0;
    m_openFrames = 0;
    if (m_blocks.size() < kMaxBlocks) {
        return;
    }
    for (std::size_t i = 0; i < m_blocks.size() / 2; ++i) {
        m_blocks[i] = m_blocks[2 * i] + m_blocks[2 * i + 1];
    }
    m_blocks.resize(m_blocks.size() / 2);
    m_blockFrames *= 2;
}

double WaveformAccumulator::squaresBefore(std::int64_t end, const std::vector<double>& prefix) const {
    const auto whole = static_cast<std::size_t>(
        std::min<std::int64_t>(end / m_blockFrames, static_cast<std::int64_t>(m_blocks.size())));
    double sum = prefix[whole];
    const std::int64_t rest = end - static_cast<std::int64_t>(whole) * m_blockFrames;
    if (rest > 0) {
        // Part of the next block: a closed one, or the one still open at the end.
        const bool closed = whole < m_blocks.size();
        const double blockSum = closed ? m_blocks[whole] : m_open;
        const std::int64_t blockLength = closed ? m_blockFrames : m_openFrames;
        if (blockLength > 0) {
            sum += blockSum * static_cast<double>(std::min(rest, blockLength)) / static_cast<double>(blockLength);
        }
    }
    return sum;
}

std::vector<float> WaveformAccumulator::bars(int barCount) const {
    if (barCount <= 0 || m_frames == 0) {
        return {};
    }
    std::vector<double> prefix(m_blocks.size() + 1, 0.0);
    for (std::size_t block = 0; block < m_blocks.size(); ++block) {
        prefix[block + 1] = prefix[block] + m_blocks[block];
    }
    const auto count = static_cast<std::int64_t>(barCount);
    const std::int64_t window = std::max<std::int64_t>(m_frames / count, 1);
    std::vector<float> values(static_cast<std::size_t>(barCount), 0.0F);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t start = i * window;
        if (start >= m_frames) {
            break;
        }
        const std::int64_t end = std::min(start + window, m_frames);
        const double squares = squaresBefore(end, prefix) - squaresBefore(start, prefix);
        values[static_cast<std::size_t>(i)] =
            static_cast<float>(std::sqrt(std::max(squares, 0.0) / static_cast<double>(end - start)));
    }
    return scaledToLoudest(std::move(values));
}

std::vector<float> WaveformAccumulator::scaledToLoudest(std::vector<float> values) {
    if (values.empty()) {
        return values;
    }
    const float peak = *std::max_element(values.begin(), values.end());
    if (peak > 0.0F) {
        for (float& value : values) {
            value /= peak;
        }
    }
    return values;
}
