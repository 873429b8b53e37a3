#pragma once

#include "platform/audio/AudioHalResult.h"
#include "platform/audio/AudioSource.h"

#include <QString>

#include <pulse/channelmap.h>
#include <pulse/def.h>
#include <pulse/sample.h>
#include <pulse/volume.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct pa_context;
struct pa_operation;
struct pa_server_info;
struct pa_time_event;
struct pa_source_info;
struct pa_threaded_mainloop;

// A source with what libpulse needs to record from it or set its volume.
struct PulseSourceDetails {
    AudioSource source;
    pa_sample_spec sampleFormat{};
    pa_channel_map channelMap{};
    pa_cvolume volume{};
};

// One connection to the sound server: libpulse's threaded main loop and a context on it, subscribed to
// source and server changes. Once broken it stays broken; the owner opens a new one. Record streams
// share it (shared_ptr), so it outlives the AudioHal that opened it while a stream is open.
//
// libpulse calls back on the loop thread with the loop's lock held. Everything else touches libpulse
// objects only while holding that lock (Lock), and waits with waitUntil(), which releases it.
class PulseConnection {
public:
    // Called on the loop thread with the lock held: they must only hand the news on.
    struct Events {
        std::function<void()> sourcesChanged;
        std::function<void()> defaultSourceChanged;
        std::function<void(std::uint32_t sourceId, float volume)> sourceVolumeChanged;
        std::function<void()> lost;
    };

    // How long the server may take to answer one request before it counts as not responding.
    static constexpr std::chrono::milliseconds kRequestTimeout{2000};

    static AudioHalResult<std::shared_ptr<PulseConnection>> open();

    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

    pa_context* context() const { return m_context; }
    bool isAlive() const { return m_alive.load(std::memory_order_acquire); }
    bool isInLoopThread() const;
    // Wakes every waitUntil(); libpulse callbacks that complete a wait call it.
    void signal() const;

    // The rest of this block requires the lock.
    // Waits until `done` holds or `timeout` passes; answers `done` at the end.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kRequestTimeout) const;
    // Frees a timer of the context's (pa_context_rttime_new) that has not fired.
    void freeTimer(pa_time_event* timer) const;
    // Waits for an operation whose callbacks signal(), and releases it.
    AudioHalResult<void> complete(pa_operation* operation) const;
    // The context's last error: serviceNotResponding once the connection is gone.
    AudioHalError lastError() const;
    AudioHalResult<std::vector<AudioSource>> sourcesLocked() const;
    AudioHalResult<PulseSourceDetails> sourceLocked(std::uint32_t id) const;
    AudioHalResult<PulseSourceDetails> sourceLocked(const QString& uid) const;
    AudioHalResult<QString> defaultSourceNameLocked() const;
    AudioHalResult<void> setSourceVolumeLocked(const PulseSourceDetails& details, float volume) const;

    void setEvents(Events events);

    static PulseSourceDetails describe(const pa_source_info& info);
    // The AudioHal volume scale, both ways.
    static float toScalar(const pa_cvolume& volume);
    static pa_volume_t fromScalar(float scalar);

private:
    PulseConnection();

    AudioHalResult<void> connectLocked();
    AudioHalResult<void> subscribeLocked();

    static void onContextState(pa_context* context, void* userdata);
    static void onSubscription(pa_context* context, pa_subscription_event_type_t event, std::uint32_t index,
                               void* userdata);
    static void onWatchedSource(pa_context* context, const pa_source_info* info, int eol, void* userdata);
    static void onServerInfoChanged(pa_context* context, const pa_server_info* info, void* userdata);

    struct WatchedSource {
        bool isMonitor = false;
        pa_volume_t volume = 0;
    };

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::atomic<bool> m_alive{false};
    // Loop thread state, under the lock.
    Events m_events;
    std::unordered_map<std::uint32_t, WatchedSource> m_watched;
    QString m_defaultSourceName;
};
