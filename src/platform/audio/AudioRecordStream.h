#pragma once

#include "platform/audio/AudioHalResult.h"

#include <QString>

#include <cstdint>
#include <functional>

class QObject;

// One block of captured audio: interleaved 32-bit float samples at the stream's own rate and channel
// count. The pointer is only valid during the call.
struct AudioBlock {
    // Longer stretches come as several blocks, so a handler can size its buffers once.
    static constexpr std::uint32_t kMaxFrames = 4096;

    const float* samples = nullptr;
    std::uint32_t frames = 0;
    std::uint32_t channels = 0;
    // The server lost this stretch of audio; `samples` holds silence of the same length so that the
    // recording keeps its timing.
    bool isGap = false;
};

// Why a stream ended on its own. Every event is the stream's last: it delivers nothing more and
// start() fails from then on; the owner closes it and opens another.
enum class AudioStreamEvent {
    deviceLost,   // the source went away (unplugged, its module unloaded) or the server dropped the stream
    serviceLost,  // the connection to the sound server broke
    failed,       // any other failure the server reported
};

struct AudioRecordStreamHandlers {
    // Runs on the sound server's thread for every block while the stream is started, holding that
    // thread's lock: it must return quickly. Calls into AudioHal or the stream from it are refused with
    // operationFailed (waiting there for the server would wait for ever), and it must not destroy the
    // stream. Nothing on the way to it allocates, so an allocation-free handler keeps the path free of
    // allocation.
    std::function<void(const AudioBlock&)> onBlock;
    // Runs on `eventContext`'s thread (the main thread when null), never on the server's thread. The
    // context must outlive the stream.
    std::function<void(AudioStreamEvent)> onEvent;
    QObject* eventContext = nullptr;
};

// A record stream bound to one source, in float32 at the source's native rate and channel count, with
// fragments of about 10 ms (sources with a fixed latency impose theirs), or of about 250 ms while its
// delivery is relaxed.
//
// A stream is opened stopped. stop() pauses it in the server (a cork) instead of closing it, so start()
// resumes within one fragment where opening a stream anew costs a round of set-up with the server and
// the device on top; the microphone is idle while stopped. Any thread may call start() and stop(), but
// not a block handler, and not while another thread destroys the stream. Destroying it closes it: once
// the destructor returns no handler runs any more, and it waits for an event handler that is running
// on another thread. A stream may outlive the AudioHal that opened it.
class AudioRecordStream {
public:
    virtual ~AudioRecordStream() = default;

    virtual std::uint32_t sourceId() const = 0;
    virtual QString sourceUid() const = 0;
    virtual std::uint32_t sampleRate() const = 0;
    virtual std::uint32_t channels() const = 0;

    // Returns once the server runs the stream: audio captured from then on reaches onBlock.
    virtual AudioHalResult<void> start() = 0;
    // No block is delivered after it returns, even if the server's acknowledgement is still on its way.
    // Stopping a stream that has ended succeeds.
    virtual AudioHalResult<void> stop() = 0;
    virtual bool isStarted() const = 0;

    // How soon captured audio reaches onBlock. Prompt, as opened: every 10 ms or so, for a recording
    // whose level is shown as it comes. Relaxed: a few times a second, for audio nobody looks at yet (a
    // microphone kept ready), so that a stream running all day barely wakes the process. A change only
    // asks the server and returns; the audio stays continuous across it, none lost and none repeated.
    enum class Delivery { prompt, relaxed };
    virtual void setDelivery(Delivery delivery) = 0;
    virtual Delivery delivery() const = 0;
};
