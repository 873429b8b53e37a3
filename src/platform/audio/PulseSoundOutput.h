#pragma once

#include "platform/audio/AudioHalResult.h"
#include "platform/audio/SoundOutput.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class PulseConnection;

// SoundOutput over libpulse: one connection for all its players, each player a playback stream of its own.
class PulseSoundOutput final : public SoundOutput {
public:
    // The connection the players share. It is opened on first use and again when the last one broke, so that
    // the first play after a restart of the sound server finds the new one. Players keep it alive.
    class Link {
    public:
        // A server that does not answer costs a whole request time-out per attempt; cues come seconds apart,
        // so without a pause each one would freeze its caller that long.
        static constexpr std::chrono::seconds kRetryPause{5};

        AudioHalResult<std::shared_ptr<PulseConnection>> connection();

    private:
        std::mutex m_mutex;
        // Guarded by m_mutex.
        std::shared_ptr<PulseConnection> m_connection;
        std::optional<AudioHalError> m_lastFailure;
        std::chrono::steady_clock::time_point m_lastAttempt;
    };

    PulseSoundOutput();

    PlayerResult createPlayer(const QString& path, Latency latency) override;

private:
    std::shared_ptr<Link> m_link;
};
