#pragma once

#include "platform/audio/PulseSoundOutput.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/audio/SoundSource.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>

struct pa_mainloop_api;
struct pa_operation;
struct pa_stream;
struct pa_time_event;
struct timeval;

// A libpulse playback stream fed from a clip in memory, or from any other source of samples (a recording
// read from its file as it plays). Prepared, the stream sits corked in the server with
// its buffers negotiated; play() then sends the first few milliseconds of audio and the uncork in one go,
// without waiting for any answer, and the server mixes it in on its next period. Volume is applied to the
// samples as they are written, so it never needs a request to the server either.
//
// The owner's calls take the connection's lock; libpulse's callbacks run on its loop thread with the lock held.
class PulseSoundPlayer final : public SoundPlayer {
public:
    // How the stream presents itself to the sound server and how much audio the server holds ahead of the
    // sound heard: what is left of a first sound after a restart, and the most a volume change, a pause or
    // the reported position lags behind.
    struct Stream {
        const char* role;  // PulseAudio's media role, which desktops give their own volume slider
        const char* name;
        std::chrono::milliseconds targetLatency;
        // A corked stream keeps the last moments it played and may play them again when uncorked; a sound
        // whose start must be exactly its own gets a fresh stream once it has played out.
        bool freshAfterEnd;
    };
    // Cues: event sounds, started at once.
    static constexpr Stream kCueStream{"event", "Dictation cue", std::chrono::milliseconds{20}, false};
    // A recording played back in the history: a longer buffer costs fewer wake-ups and nobody hears the
    // difference in a pause or a seek.
    static constexpr Stream kRecordingStream{"production", "Recording", std::chrono::milliseconds{60}, true};
    static constexpr std::chrono::milliseconds kTargetLatency = kCueStream.targetLatency;

    // A relaxed player's buffer in the server, and how far it may run down before the server asks for
    // more: one request a second instead of one every few milliseconds.
    static constexpr std::chrono::milliseconds kRelaxedBuffer{2000};
    static constexpr std::chrono::milliseconds kRelaxedRequest{1000};
    // How soon the end is asked about again when the server could not tell yet.
    static constexpr std::uint64_t kRecheckMicros = 10000;

    PulseSoundPlayer(std::shared_ptr<PulseSoundOutput::Link> link, SoundClip clip,
                     SoundOutput::Latency latency = SoundOutput::Latency::prompt, const Stream& stream = kCueStream);
    PulseSoundPlayer(std::shared_ptr<PulseSoundOutput::Link> link, std::unique_ptr<SoundSource> source,
                     SoundOutput::Latency latency, const Stream& stream);
    ~PulseSoundPlayer() override;
    PulseSoundPlayer(const PulseSoundPlayer&) = delete;
    PulseSoundPlayer& operator=(const PulseSoundPlayer&) = delete;

    AudioHalResult<void> prepareToPlay() override;
    AudioHalResult<void> play() override;
    void stop() override;
    void rewind() override;
    bool isPlaying() const override { return m_playing.load(std::memory_order_acquire); }
    void pause() override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;

    void setVolume(float volume) override;
    float volume() const override { return m_volume.load(std::memory_order_relaxed); }
    void setNumberOfLoops(int loops) override { m_loops = loops; }
    int numberOfLoops() const override { return m_loops; }
    double duration() const override { return m_source->duration(); }

private:
    // A question to the server whether the last of the sound has been played, asked when it ran dry.
    struct EndCheck {
        PulseSoundPlayer* player = nullptr;
        std::uint64_t generation = 0;
        pa_operation* operation = nullptr;
    };

    // The rest requires the connection's lock.
    bool isReadyLocked() const;
    AudioHalResult<void> openStreamLocked();
    void closeStreamLocked();
    void startLocked();
    void finishLocked();
    // Ends the run once the sink has played the `sinkMicros` it still holds of it.
    void finishAfterTailLocked(std::uint64_t sinkMicros);
    // One pending timer on the loop thread for the run's end; false if none could be set.
    bool laterLocked(std::uint64_t micros,
                     void (*callback)(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*));
    void cancelEndTimerLocked();
    // The player a timer fired for, if the run it was set for is still on.
    static PulseSoundPlayer* firedFor(pa_mainloop_api* api, pa_time_event* event, void* userdata);
    // Writes up to `bytes` of the sound from the current position; answers how much it wrote.
    std::size_t fillLocked(std::size_t bytes);
    bool allWrittenLocked() const;
    void checkEndLocked();

    static void onWritable(pa_stream* stream, std::size_t bytes, void* userdata);
    static void onUnderflow(pa_stream* stream, void* userdata);
    static void onState(pa_stream* stream, void* userdata);
    static void onTimingInfo(pa_stream* stream, int success, void* userdata);
    static void onTailPlayed(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* userdata);
    static void onRecheck(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* userdata);

    // The frame being heard: what was written less what the server still holds.
    std::size_t heardFrameLocked() const;

    const std::shared_ptr<PulseSoundOutput::Link> m_link;
    // Read under the connection's lock (or by the owner alone while there is no stream).
    const std::unique_ptr<SoundSource> m_source;
    const SoundOutput::Latency m_latency;
    const Stream m_streamKind;
    std::atomic<float> m_volume{1.0F};
    std::atomic<bool> m_playing{false};
    int m_loops = 0;  // the owner's thread only

    // Replaced only by the owner, with the old stream closed first.
    std::shared_ptr<PulseConnection> m_connection;
    // Under the connection's lock (or the owner's alone while there is no stream).
    pa_stream* m_stream = nullptr;
    std::size_t m_prefillBytes = 0;
    std::size_t m_prebufBytes = 0;
    std::size_t m_position = 0;           // next frame to write
    std::size_t m_writtenSinceStart = 0;  // frames, since the last start or seek
    int m_loopsLeft = 0;
    bool m_playedOut = false;  // the last run ended by itself
    // Changes with every start, stop and end, so that late news about an earlier run is recognised as such.
    std::uint64_t m_generation = 0;
    std::list<EndCheck> m_endChecks;
    // Set while the end of a run is awaited: its last moments on their way through the sink, or the server
    // to be asked again.
    pa_time_event* m_endTimer = nullptr;
    std::uint64_t m_endTimerGeneration = 0;
};
