#pragma once

#include "platform/audio/AudioHalResult.h"

#include <QString>

#include <memory>
#include <mutex>

class PulseConnection;

// The mute switch of the sound server's default output (a named sink when given one), read and set
// through libpulse. Works with PulseAudio and PipeWire's pulse server.
//
// Operations block until the server answers, for at most two seconds; on a local server that is well
// under a millisecond, which keeps a cue that follows an unmute on time. The connection is opened by the
// first operation and opened again by the next one after it broke. Any thread may call, one at a time.
//
// "@DEFAULT_SINK@" is resolved by the server at each call, so after the user switches outputs the next
// operation acts on the new one, as the desktop's own mute key does.
class OutputMute {
public:
    static constexpr const char* kDefaultSink = "@DEFAULT_SINK@";

    explicit OutputMute(QString sinkName = QString::fromLatin1(kDefaultSink));
    ~OutputMute();
    OutputMute(const OutputMute&) = delete;
    OutputMute& operator=(const OutputMute&) = delete;

    // A sink as the server names it (the default resolved to the output it stands for now), with its mute.
    struct Sink {
        QString name;
        bool muted = false;
    };

    // noSuchSource when there is no such sink (no output at all, for the default).
    AudioHalResult<bool> isMuted();
    AudioHalResult<void> setMuted(bool muted);
    // The same, of this object's sink or of another one by its name: a mute set on the output that was
    // the default is undone on that output, even after the user chose another.
    AudioHalResult<Sink> sink();
    AudioHalResult<Sink> sink(const QString& sinkName);
    AudioHalResult<void> setMuted(const QString& sinkName, bool muted);

private:
    AudioHalResult<std::shared_ptr<PulseConnection>> connection();

    const QString m_sinkName;
    std::mutex m_mutex;  // one operation at a time, and guards the connection
    std::shared_ptr<PulseConnection> m_connection;
};
