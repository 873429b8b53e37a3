#include "platform/audio/PulseSoundPlayer.h"

#include "platform/audio/ClipSource.h"
#include "platform/audio/PulseConnection.h"
#include "platform/base/Logging.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop-api.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

QUELVOX_LOGGING_CATEGORY(lcSoundPlayer, "SoundPlayer")

namespace {

constexpr std::uint32_t kPlaybackServerDefault = std::numeric_limits<std::uint32_t>::max();

// Requests whose answer nobody waits for.
void release(pa_operation* operation) {
    if (operation != nullptr) {
        pa_operation_unref(operation);
    }
}

}  // namespace

PulseSoundPlayer::PulseSoundPlayer(std::shared_ptr<PulseSoundOutput::Link> link, SoundClip clip,
                                   SoundOutput::Latency latency, const Stream& stream)
    : PulseSoundPlayer(std::move(link), std::make_unique<ClipSource>(std::move(clip)), latency, stream) {}

PulseSoundPlayer::PulseSoundPlayer(std::shared_ptr<PulseSoundOutput::Link> link, std::unique_ptr<SoundSource> source,
                                   SoundOutput::Latency latency, const Stream& stream)
    : m_link(std::move(link)), m_source(std::move(source)), m_latency(latency), m_streamKind(stream) {}

PulseSoundPlayer::~PulseSoundPlayer() {
    if (m_connection != nullptr && m_stream != nullptr) {
        PulseConnection::Lock lock(*m_connection);
        closeStreamLocked();
    }
}

AudioHalResult<void> PulseSoundPlayer::prepareToPlay() {
    if (m_connection != nullptr) {
        PulseConnection::Lock lock(*m_connection);
        if (isReadyLocked()) {
            return {};
        }
        closeStreamLocked();
    }
    auto connection = m_link->connection();
    if (!connection) {
        return connection.error();
    }
    m_connection = std::move(connection.value());
    PulseConnection::Lock lock(*m_connection);
    return openStreamLocked();
}

AudioHalResult<void> PulseSoundPlayer::play() {
    if (isPlaying()) {
        return {};
    }
    if (m_connection != nullptr) {
        // The usual case, a prepared stream, in one hold of the lock.
        PulseConnection::Lock lock(*m_connection);
        if (m_playedOut && m_streamKind.freshAfterEnd) {
            // A replay of a recording would otherwise begin with a snatch of its own ending.
            closeStreamLocked();
        } else if (isReadyLocked()) {
            startLocked();
            return {};
        }
    }
    if (auto prepared = prepareToPlay(); !prepared) {
        return prepared;
    }
    PulseConnection::Lock lock(*m_connection);
    if (!isReadyLocked()) {
        return m_connection->lastError();
    }
    startLocked();
    return {};
}

void PulseSoundPlayer::stop() {
    if (m_connection == nullptr) {
        m_position = 0;
        return;
    }
    PulseConnection::Lock lock(*m_connection);
    ++m_generation;
    m_playing.store(false, std::memory_order_release);
    m_position = 0;
    if (isReadyLocked()) {
        release(pa_stream_cork(m_stream, 1, nullptr, nullptr));
        release(pa_stream_flush(m_stream, nullptr, nullptr));
    }
}

void PulseSoundPlayer::rewind() {
    if (m_connection == nullptr) {
        m_position = 0;
        return;
    }
    PulseConnection::Lock lock(*m_connection);
    m_position = 0;
    if (isPlaying() && isReadyLocked()) {
        startLocked();
    }
}

void PulseSoundPlayer::pause() {
    if (m_connection == nullptr || !isPlaying()) {
        return;
    }
    PulseConnection::Lock lock(*m_connection);
    if (!isPlaying()) {
        return;
    }
    const std::size_t heard = heardFrameLocked();
    ++m_generation;
    m_playing.store(false, std::memory_order_release);
    m_position = heard;
    if (isReadyLocked()) {
        release(pa_stream_cork(m_stream, 1, nullptr, nullptr));
        release(pa_stream_flush(m_stream, nullptr, nullptr));
    }
}

double PulseSoundPlayer::currentTime() const {
    std::size_t frame = m_position;
    if (m_connection != nullptr) {
        PulseConnection::Lock lock(*m_connection);
        frame = heardFrameLocked();
    }
    return static_cast<double>(frame) / static_cast<double>(m_source->sampleRate());
}

void PulseSoundPlayer::setCurrentTime(double seconds) {
    const double frames = std::isfinite(seconds) ? seconds * static_cast<double>(m_source->sampleRate()) : 0.0;
    const auto frame = static_cast<std::size_t>(std::clamp(frames, 0.0, static_cast<double>(m_source->frames())));
    if (m_connection == nullptr) {
        m_position = frame;
        return;
    }
    PulseConnection::Lock lock(*m_connection);
    m_position = frame;
    m_writtenSinceStart = 0;
    if (isPlaying() && isReadyLocked()) {
        startLocked();
    }
}

std::size_t PulseSoundPlayer::heardFrameLocked() const {
    if (!isPlaying()) {
        return m_position;
    }
    const std::size_t frameBytes = sizeof(float) * m_source->channels();
    const std::size_t held = std::min(m_writtenSinceStart, m_prefillBytes / frameBytes);
    // A looping sound wraps; the pass being heard may still be the previous one's tail.
    return m_position >= held ? m_position - held : 0;
}

void PulseSoundPlayer::setVolume(float volume) {
    const float previous =
        m_volume.exchange(std::isnan(volume) ? 0.0F : std::clamp(volume, 0.0F, 1.0F), std::memory_order_relaxed);
    if (previous != 0.0F || m_volume.load(std::memory_order_relaxed) == 0.0F || m_connection == nullptr ||
        !isPlaying()) {
        return;
    }
    // An endless loop turned up from silence has sent nothing so far (see fillLocked): it starts now.
    PulseConnection::Lock lock(*m_connection);
    if (isPlaying() && isReadyLocked() && m_loopsLeft < 0) {
        startLocked();
    }
}

bool PulseSoundPlayer::isReadyLocked() const {
    return m_stream != nullptr && m_connection->isAlive() && pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

AudioHalResult<void> PulseSoundPlayer::openStreamLocked() {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, m_source->sampleRate(),
                                static_cast<std::uint8_t>(m_source->channels())};
    if (m_source->channels() > PA_CHANNELS_MAX || !pa_sample_spec_valid(&format)) {
        return AudioHalError{AudioHalError::Kind::operationFailed, PA_ERR_NOTSUPPORTED};
    }
    pa_proplist* properties = pa_proplist_new();
    // Desktops treat event sounds apart from media: their own volume slider, no ducking of music for them.
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, m_streamKind.role);
    pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, m_streamKind.name);
    m_stream = pa_stream_new_with_proplist(m_connection->context(), m_streamKind.name, &format, nullptr, properties);
    pa_proplist_free(properties);
    if (m_stream == nullptr) {
        return m_connection->lastError();
    }
    pa_stream_set_state_callback(m_stream, &onState, this);
    pa_stream_set_write_callback(m_stream, &onWritable, this);
    pa_stream_set_underflow_callback(m_stream, &onUnderflow, this);

    const auto bytesOf = [&format](std::chrono::milliseconds duration) {
        const auto micros = static_cast<pa_usec_t>(std::chrono::microseconds(duration).count());
        return static_cast<std::uint32_t>(pa_usec_to_bytes(micros, &format));
    };
    pa_buffer_attr attributes{};
    attributes.maxlength = kPlaybackServerDefault;
    attributes.prebuf = kPlaybackServerDefault;
    attributes.fragsize = kPlaybackServerDefault;
    // Corked until the first play: ready in the server, silent, and costing the output nothing.
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED);
    if (m_latency == SoundOutput::Latency::prompt) {
        attributes.tlength = bytesOf(m_streamKind.targetLatency);
        attributes.minreq = kPlaybackServerDefault;
        // The sink runs at our latency, so a cue is mixed in on its next short period.
        flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_ADJUST_LATENCY);
    } else {
        // A long buffer refilled in large steps wakes the loop thread about once a second; the stream asks
        // nothing of the sink's own latency, which stays whatever the cues and other programs need.
        attributes.tlength = bytesOf(kRelaxedBuffer);
        attributes.minreq = bytesOf(kRelaxedRequest);
    }
    if (pa_stream_connect_playback(m_stream, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        const AudioHalError error = m_connection->lastError();
        closeStreamLocked();
        return error;
    }
    pa_stream* stream = m_stream;
    const bool settled = m_connection->waitUntil([stream] {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (!settled || pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        const AudioHalError error = settled ? m_connection->lastError()
                                            : AudioHalError{AudioHalError::Kind::serviceNotResponding, PA_ERR_TIMEOUT};
        qCWarning(lcSoundPlayer) << "Cannot open a playback stream:" << pa_strerror(error.pulseError);
        closeStreamLocked();
        return error;
    }
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(m_stream);
    m_prefillBytes = granted != nullptr ? granted->tlength : attributes.tlength;
    m_prebufBytes = granted != nullptr ? granted->prebuf : attributes.tlength;
    return {};
}

void PulseSoundPlayer::closeStreamLocked() {
    m_playing.store(false, std::memory_order_release);
    ++m_generation;
    cancelEndTimerLocked();
    for (EndCheck& check : m_endChecks) {
        pa_operation_cancel(check.operation);
        pa_operation_unref(check.operation);
    }
    m_endChecks.clear();
    if (m_stream == nullptr) {
        return;
    }
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
        pa_stream_disconnect(m_stream);
    }
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void PulseSoundPlayer::startLocked() {
    ++m_generation;
    m_playedOut = false;
    m_loopsLeft = m_loops;
    m_writtenSinceStart = 0;
    if (m_position >= m_source->frames()) {
        // A sound that played out starts again from the beginning.
        m_position = 0;
    }
    m_playing.store(true, std::memory_order_release);
    // Drops what is still queued of an earlier run and starts a fresh prebuffer; the server handles the
    // requests in order, so the audio written next is the first it plays.
    release(pa_stream_flush(m_stream, nullptr, nullptr));
    const std::size_t written = fillLocked(m_prefillBytes);
    release(pa_stream_cork(m_stream, 0, nullptr, nullptr));
    if (written < m_prebufBytes) {
        // A sound shorter than the prebuffer would never reach the fill level that starts playback.
        release(pa_stream_trigger(m_stream, nullptr, nullptr));
    }
}

void PulseSoundPlayer::finishLocked() {
    ++m_generation;
    m_playedOut = true;
    m_playing.store(false, std::memory_order_release);
    // Stays at the end, where it was heard last; the next play() starts from the beginning.
    m_position = m_source->frames();
    // An uncorked stream, even an empty one, keeps the output device from suspending.
    release(pa_stream_cork(m_stream, 1, nullptr, nullptr));
}

void PulseSoundPlayer::finishAfterTailLocked(std::uint64_t sinkMicros) {
    // Corked while the sink still holds the end of the sound, the stream would take that end back: the
    // user would not hear it, and it would come at the start of the next run instead.
    if (sinkMicros == 0 || !laterLocked(sinkMicros, &onTailPlayed)) {
        finishLocked();
    }
}

bool PulseSoundPlayer::laterLocked(std::uint64_t micros,
                                   void (*callback)(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*)) {
    cancelEndTimerLocked();
    m_endTimerGeneration = m_generation;
    m_endTimer = pa_context_rttime_new(m_connection->context(), pa_rtclock_now() + micros, callback, this);
    return m_endTimer != nullptr;
}

void PulseSoundPlayer::cancelEndTimerLocked() {
    if (m_endTimer != nullptr) {
        m_connection->freeTimer(m_endTimer);
        m_endTimer = nullptr;
    }
}

PulseSoundPlayer* PulseSoundPlayer::firedFor(pa_mainloop_api* api, pa_time_event* event, void* userdata) {
    auto* self = static_cast<PulseSoundPlayer*>(userdata);
    api->time_free(event);
    self->m_endTimer = nullptr;
    return self->m_endTimerGeneration == self->m_generation && self->isPlaying() ? self : nullptr;
}

void PulseSoundPlayer::onTailPlayed(pa_mainloop_api* api, pa_time_event* event, const struct timeval* /*when*/,
                                    void* userdata) {
    if (PulseSoundPlayer* self = firedFor(api, event, userdata)) {
        self->finishLocked();
    }
}

void PulseSoundPlayer::onRecheck(pa_mainloop_api* api, pa_time_event* event, const struct timeval* /*when*/,
                                 void* userdata) {
    if (PulseSoundPlayer* self = firedFor(api, event, userdata); self != nullptr && self->isReadyLocked()) {
        self->checkEndLocked();
    }
}

bool PulseSoundPlayer::allWrittenLocked() const {
    return m_position >= m_source->frames() && m_loopsLeft == 0;
}

std::size_t PulseSoundPlayer::fillLocked(std::size_t bytes) {
    if (!isPlaying()) {
        return 0;
    }
    const std::size_t channels = m_source->channels();
    const std::size_t frameBytes = sizeof(float) * channels;
    const std::size_t clipFrames = m_source->frames();
    const float gain = m_volume.load(std::memory_order_relaxed);
    std::size_t wanted = bytes / frameBytes;
    std::size_t written = 0;
    if (gain == 0.0F && m_loopsLeft < 0) {
        // Endless silence is sent as nothing at all: the stream, uncorked and empty, keeps the output
        // running just the same (the sink mixes silence for it), and the server neither holds blocks of
        // ours to hand back nor asks for more. Written out, a second of silence costs several wake-ups.
        return 0;
    }
    if (gain == 0.0F) {
        // Silence does not follow the sound's passes: it goes in blocks as large as the server takes, since
        // the server reports back on every block it is done with (a short looping sound written pass by
        // pass would wake us ten times a second for nothing).
        while (wanted > 0 && clipFrames > 0) {
            std::size_t available = wanted;
            if (m_loopsLeft >= 0) {
                const std::size_t passesLeft = static_cast<std::size_t>(m_loopsLeft);
                available =
                    std::min(available, (clipFrames - std::min(m_position, clipFrames)) + passesLeft * clipFrames);
            }
            if (available == 0) {
                break;
            }
            void* buffer = nullptr;
            std::size_t size = available * frameBytes;
            if (pa_stream_begin_write(m_stream, &buffer, &size) < 0 || buffer == nullptr) {
                break;
            }
            const std::size_t frames = std::min(size / frameBytes, available);
            if (frames == 0) {
                pa_stream_cancel_write(m_stream);
                break;
            }
            std::memset(buffer, 0, frames * frameBytes);
            if (pa_stream_write(m_stream, buffer, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                break;
            }
            // Where the passes would have left off: every end of the sound crossed and gone beyond is one
            // pass fewer, and the position stays within (0, length] as when written pass by pass.
            std::size_t position = std::min(m_position, clipFrames) + frames;
            if (m_position >= clipFrames && m_loopsLeft != 0) {
                position -= clipFrames;
                if (m_loopsLeft > 0) {
                    --m_loopsLeft;
                }
            }
            while (position > clipFrames) {
                position -= clipFrames;
                if (m_loopsLeft > 0) {
                    --m_loopsLeft;
                }
            }
            m_position = position;
            m_writtenSinceStart += frames;
            wanted -= frames;
            written += frames * frameBytes;
        }
        return written;
    }
    while (wanted > 0) {
        if (m_position >= clipFrames) {
            if (m_loopsLeft == 0) {
                break;
            }
            if (m_loopsLeft > 0) {
                --m_loopsLeft;
            }
            m_position = 0;
        }
        void* buffer = nullptr;
        std::size_t size = std::min(wanted, clipFrames - m_position) * frameBytes;
        if (pa_stream_begin_write(m_stream, &buffer, &size) < 0 || buffer == nullptr) {
            break;
        }
        const std::size_t frames = std::min(size / frameBytes, std::min(wanted, clipFrames - m_position));
        if (frames == 0) {
            pa_stream_cancel_write(m_stream);
            break;
        }
        auto* out = static_cast<float*>(buffer);
        for (std::size_t copied = 0; copied < frames;) {
            std::size_t piece = frames - copied;
            const float* in = m_source->framesAt(m_position + copied, piece);
            float* to = out + copied * channels;
            for (std::size_t i = 0; i < piece * channels; ++i) {
                to[i] = in[i] * gain;
            }
            copied += piece;
        }
        if (pa_stream_write(m_stream, out, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            break;
        }
        m_position += frames;
        m_writtenSinceStart += frames;
        wanted -= frames;
        written += frames * frameBytes;
    }
    return written;
}

void PulseSoundPlayer::checkEndLocked() {
    EndCheck& check = m_endChecks.emplace_back(EndCheck{this, m_generation, nullptr});
    check.operation = pa_stream_update_timing_info(m_stream, &onTimingInfo, &check);
    if (check.operation == nullptr) {
        m_endChecks.pop_back();
    }
}

void PulseSoundPlayer::onWritable(pa_stream* stream, std::size_t bytes, void* userdata) {
    auto* self = static_cast<PulseSoundPlayer*>(userdata);
    if (self->fillLocked(bytes) > 0 && self->allWrittenLocked()) {
        // Once it has run dry (a loaded machine) the server waits for a full prebuffer before it plays on,
        // which the end of a sound may never make up: the end would stay unplayed and the player playing.
        release(pa_stream_trigger(stream, nullptr, nullptr));
    }
}

void PulseSoundPlayer::onUnderflow(pa_stream* /*stream*/, void* userdata) {
    auto* self = static_cast<PulseSoundPlayer*>(userdata);
    // The server also runs dry for a moment while a restart's flush and first audio are on their way, and
    // news of an earlier run may arrive after a restart: only the server's own count of what it played
    // against what it was sent tells that the sound is over.
    if (self->isPlaying() && self->allWrittenLocked()) {
        self->checkEndLocked();
    }
}

void PulseSoundPlayer::onTimingInfo(pa_stream* stream, int success, void* userdata) {
    auto* check = static_cast<EndCheck*>(userdata);
    PulseSoundPlayer* self = check->player;
    const std::uint64_t generation = check->generation;
    const auto found = std::find_if(self->m_endChecks.begin(), self->m_endChecks.end(),
                                    [check](const EndCheck& pending) { return &pending == check; });
    if (found != self->m_endChecks.end()) {
        pa_operation_unref(found->operation);
        self->m_endChecks.erase(found);
    }
    if (generation != self->m_generation || !self->isPlaying() || !self->allWrittenLocked()) {
        return;
    }
    const pa_timing_info* timing = success != 0 ? pa_stream_get_timing_info(stream) : nullptr;
    if (timing == nullptr || timing->read_index_corrupt != 0 || timing->write_index_corrupt != 0) {
        self->laterLocked(kRecheckMicros, &onRecheck);
    } else if (timing->read_index >= timing->write_index) {
        self->finishAfterTailLocked(timing->sink_usec);
    } else {
        // The server ran dry for a moment before the last of the sound reached it (a loaded machine): no
        // second underflow may come, so ask again once what it still holds has played.
        release(pa_stream_trigger(stream, nullptr, nullptr));
        const auto pending = static_cast<std::size_t>(timing->write_index - timing->read_index);
        self->laterLocked(
            std::max<std::uint64_t>(pa_bytes_to_usec(pending, pa_stream_get_sample_spec(stream)), kRecheckMicros),
            &onRecheck);
    }
}

void PulseSoundPlayer::onState(pa_stream* stream, void* userdata) {
    auto* self = static_cast<PulseSoundPlayer*>(userdata);
    self->m_connection->signal();
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) && self->isPlaying()) {
        // The server dropped the stream (its sink went away with nowhere to move, or the server quit); the
        // next play opens a new one.
        ++self->m_generation;
        self->m_playing.store(false, std::memory_order_release);
        qCWarning(lcSoundPlayer) << "Playback stream ended by the server:"
                                 << pa_strerror(pa_context_errno(pa_stream_get_context(stream)));
    }
}
