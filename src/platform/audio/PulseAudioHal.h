#pragma once

#include "platform/audio/AudioHal.h"

#include <atomic>
#include <memory>
#include <mutex>

class PulseConnection;

// AudioHal over libpulse's threaded main loop. The connection's loop thread only posts news to this
// object's thread; the handlers of the signals run there and may call straight back in.
class PulseAudioHal final : public AudioHal {
public:
    explicit PulseAudioHal(QObject* parent = nullptr);
    ~PulseAudioHal() override;

    AudioHalResult<void> connectToServer() override;
    AudioHalResult<std::vector<AudioSource>> inputSources() override;
    AudioHalResult<std::optional<AudioSource>> defaultInputSource() override;
    AudioHalResult<AudioSource> sourceById(std::uint32_t id) override;
    AudioHalResult<AudioSource> sourceByUid(const QString& uid) override;
    AudioHalResult<float> sourceVolume(std::uint32_t id) override;
    AudioHalResult<void> setSourceVolume(std::uint32_t id, float volume) override;
    AudioHalResult<std::unique_ptr<AudioRecordStream>> openRecordStream(std::uint32_t sourceId,
                                                                        AudioRecordStreamHandlers handlers) override;
    AudioHalResult<std::unique_ptr<AudioRecordStream>> openRecordStream(const QString& sourceUid,
                                                                        AudioRecordStreamHandlers handlers) override;

private:
    // The live connection, made anew when there is none or the last one broke.
    AudioHalResult<std::shared_ptr<PulseConnection>> connection();
    template <typename Lookup>
    AudioHalResult<AudioSource> sourceBy(const Lookup& lookup);
    template <typename Lookup>
    AudioHalResult<std::unique_ptr<AudioRecordStream>> openStream(const Lookup& lookup,
                                                                  AudioRecordStreamHandlers handlers);
    void postSourcesChanged();
    void postDefaultSourceChanged();

    std::mutex m_connectionMutex;
    std::shared_ptr<PulseConnection> m_connection;  // guarded by m_connectionMutex
    // A notice already on its way covers the news that come before it is delivered.
    std::atomic<bool> m_sourcesChangePending{false};
    std::atomic<bool> m_defaultChangePending{false};
};
