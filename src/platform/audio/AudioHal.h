#pragma once

#include "platform/audio/AudioHalResult.h"
#include "platform/audio/AudioRecordStream.h"
#include "platform/audio/AudioSource.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The sound server as the audio code needs it: the capture sources, the default one, their input
// volume, change notices, and record streams.
//
// Threads: every operation may be called from any thread (the main thread, the audio set-up thread);
// from a stream's block handler it is refused. Operations block until the server answers, for at most
// two seconds, after which they fail with serviceNotResponding. The object lives on the thread that
// created it (the main thread) and its signals are emitted there by queued calls, never on the server's
// thread, so their handlers may call straight back in. Destroy it on that thread.
//
// Connection: the first operation connects when connectToServer() was not called; when the connection
// breaks, the next operation connects again, and both change signals fire so that listeners re-read.
//
// Volume scale: 0…1 is the fraction of the server's normal volume (PA_VOLUME_NORM), the percentage the
// desktop's sound settings show. It is cubic in amplitude (0.5 is about −18 dB), like a volume slider;
// amplification above 100 % reads as 1.
class AudioHal : public QObject {
    Q_OBJECT

public:
    // The libpulse implementation, not connected yet. Works with PulseAudio and PipeWire's pulse server;
    // honours PULSE_SERVER and never starts a server of its own.
    static std::unique_ptr<AudioHal> create(QObject* parent = nullptr);

    ~AudioHal() override = default;

    virtual AudioHalResult<void> connectToServer() = 0;

    // The microphones: every source but the monitors, in the server's order.
    virtual AudioHalResult<std::vector<AudioSource>> inputSources() = 0;
    // The server's default source, or none when there is no default or it is a monitor (a desktop with
    // no microphone falls back to one, and recording it would capture what the speakers play).
    virtual AudioHalResult<std::optional<AudioSource>> defaultInputSource() = 0;
    // Any source, monitors included (isMonitor tells); noSuchSource when there is none.
    virtual AudioHalResult<AudioSource> sourceById(std::uint32_t id) = 0;
    virtual AudioHalResult<AudioSource> sourceByUid(const QString& uid) = 0;

    // The loudest channel's volume. Setting keeps the balance between channels; the value is clamped
    // to 0…1 and not-a-number sets 0.
    virtual AudioHalResult<float> sourceVolume(std::uint32_t id) = 0;
    virtual AudioHalResult<void> setSourceVolume(std::uint32_t id, float volume) = 0;

    // A stopped stream on the source (see AudioRecordStream). The server may not move it to another
    // source: when its source goes, the stream reports deviceLost and the caller chooses what next.
    virtual AudioHalResult<std::unique_ptr<AudioRecordStream>> openRecordStream(std::uint32_t sourceId,
                                                                                AudioRecordStreamHandlers handlers) = 0;
    virtual AudioHalResult<std::unique_ptr<AudioRecordStream>> openRecordStream(const QString& sourceUid,
                                                                                AudioRecordStreamHandlers handlers) = 0;

Q_SIGNALS:
    // A microphone appeared or went away (monitors coming and going do not count). Bursts are merged.
    void sourcesChanged();
    // The server's default source changed.
    void defaultSourceChanged();
    // The volume of a microphone changed, by anyone (this object included).
    void sourceVolumeChanged(quint32 sourceId, float volume);

protected:
    explicit AudioHal(QObject* parent = nullptr) : QObject(parent) {}
};
