#pragma once

#include "platform/audio/AudioRecordStream.h"
#include "platform/audio/PulseConnection.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct pa_stream;

// A libpulse record stream in float32 at its source's own format, paused by corking: a corked stream
// keeps its place in the server and resumes within a fragment, where a new one needs a round of set-up
// with the server and the source first (bench/AudioHalBench.cpp measures both).
class PulseRecordStream final : public AudioRecordStream {
public:
    // Requires the connection's lock; the stream starts corked.
    static AudioHalResult<std::unique_ptr<AudioRecordStream>> openLocked(std::shared_ptr<PulseConnection> connection,
                                                                         const PulseSourceDetails& details,
                                                                         AudioRecordStreamHandlers handlers);

    ~PulseRecordStream() override;

    std::uint32_t sourceId() const override { return m_sourceId; }
    QString sourceUid() const override { return m_sourceUid; }
    std::uint32_t sampleRate() const override { return m_sampleRate; }
    std::uint32_t channels() const override { return m_channels; }

    AudioHalResult<void> start() override;
    AudioHalResult<void> stop() override;
    bool isStarted() const override { return m_started.load(std::memory_order_acquire); }
    void setDelivery(Delivery delivery) override;
    Delivery delivery() const override { return m_delivery.load(std::memory_order_acquire); }

    // Whether the calling thread is inside a block handler of any stream.
    static bool isInBlockHandler();

private:
    // Hands events to the owner's thread; cleared when the stream closes so a late event finds nobody.
    struct EventRelay {
        std::recursive_mutex mutex;
        std::function<void(AudioStreamEvent)> handler;
    };

    PulseRecordStream(std::shared_ptr<PulseConnection> connection, const PulseSourceDetails& details,
                      AudioRecordStreamHandlers handlers);

    AudioHalResult<void> cork(bool paused);
    // Requires the lock; afterwards no callback of the stream runs any more.
    void closeLocked();
    void deliver(const void* data, std::size_t bytes);
    void report(AudioStreamEvent event);

    static void onReadable(pa_stream* stream, std::size_t bytes, void* userdata);
    static void onState(pa_stream* stream, void* userdata);

    std::shared_ptr<PulseConnection> m_connection;
    pa_stream* m_stream = nullptr;
    std::uint32_t m_sourceId;
    QString m_sourceUid;
    std::uint32_t m_sampleRate;
    std::uint32_t m_channels;
    std::function<void(const AudioBlock&)> m_onBlock;
    std::shared_ptr<EventRelay> m_relay;
    QObject* m_eventContext;
    // Stands in for audio the server lost, so gaps need no allocation on the loop thread.
    std::vector<float> m_silence;
    // Written under the connection's lock; read without it only by isStarted().
    std::atomic<bool> m_started{false};
    std::atomic<Delivery> m_delivery{Delivery::prompt};
    // Loop thread state, under the lock.
    bool m_ready = false;
    bool m_ended = false;
    AudioStreamEvent m_endEvent = AudioStreamEvent::failed;
};
