#include "platform/audio/PulseSoundOutput.h"

#include "platform/audio/PulseConnection.h"
#include "platform/audio/PulseSoundPlayer.h"
#include "platform/audio/SoundClip.h"

std::unique_ptr<SoundOutput> SoundOutput::create() {
    return std::make_unique<PulseSoundOutput>();
}

AudioHalResult<std::shared_ptr<PulseConnection>> PulseSoundOutput::Link::connection() {
    std::lock_guard lock(m_mutex);
    if (m_connection != nullptr && m_connection->isAlive()) {
        return m_connection;
    }
    m_connection.reset();
    const auto now = std::chrono::steady_clock::now();
    if (m_lastFailure && now - m_lastAttempt < kRetryPause) {
        return *m_lastFailure;
    }
    m_lastAttempt = now;
    auto opened = PulseConnection::open();
    if (!opened) {
        m_lastFailure = opened.error();
        return opened.error();
    }
    m_lastFailure.reset();
    m_connection = std::move(opened.value());
    return m_connection;
}

PulseSoundOutput::PulseSoundOutput() : m_link(std::make_shared<Link>()) {}

SoundOutput::PlayerResult PulseSoundOutput::createPlayer(const QString& path, Latency latency) {
    auto clip = SoundClip::decode(path);
    if (!clip) {
        return clip.error();
    }
    return std::unique_ptr<SoundPlayer>(std::make_unique<PulseSoundPlayer>(m_link, std::move(clip.value()), latency));
}
