#include "platform/audio/ClipSource.h"

#include <algorithm>

const float* ClipSource::framesAt(std::size_t frame, std::size_t& count) {
    count = std::min(count, m_clip.frames() - std::min(frame, m_clip.frames()));
    return m_clip.samples() + frame * m_clip.channels();
}
