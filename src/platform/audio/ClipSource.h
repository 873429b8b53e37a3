#pragma once

#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"

// The samples of a clip in memory.
class ClipSource final : public SoundSource {
public:
    explicit ClipSource(SoundClip clip) : m_clip(std::move(clip)) {}

    std::uint32_t sampleRate() const override { return m_clip.sampleRate(); }
    std::uint32_t channels() const override { return m_clip.channels(); }
    std::size_t frames() const override { return m_clip.frames(); }
    const float* framesAt(std::size_t frame, std::size_t& count) override;

private:
    const SoundClip m_clip;
};
