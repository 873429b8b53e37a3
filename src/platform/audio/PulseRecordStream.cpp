#include "platform/audio/PulseRecordStream.h"

#include "platform/base/Logging.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <limits>

QUELVOX_LOGGING_CATEGORY(lcPulseRecordStream, "AudioHal")

namespace {

// Short fragments keep the first block close to start() and the level meters lively; at 48 kHz this
// is 480 frames, about the block size of a laptop's sound card.
constexpr pa_usec_t kFragmentMicros = 10 * PA_USEC_PER_MSEC;
// Relaxed delivery: four wake-ups a second instead of a hundred. Well under the lookback a standby keeps,
// and what the server still holds when a recording starts follows the lookback into the file.
constexpr pa_usec_t kRelaxedFragmentMicros = 250 * PA_USEC_PER_MSEC;

constexpr std::uint32_t kRecordServerDefault = std::numeric_limits<std::uint32_t>::max();

// Set while a block handler runs on this thread, which then holds the loop's lock.
thread_local bool t_inBlockHandler = false;

// Waiting for the server on its own thread would wait for ever: that thread is the one that answers.
AudioHalError refusedInBlockHandler() {
    qCCritical(lcPulseRecordStream) << "Audio requested from a block handler; refused";
    return AudioHalError{AudioHalError::Kind::operationFailed, 0};
}

void onCorked(pa_stream* /*stream*/, int success, void* userdata) {
    auto* result = static_cast<std::pair<const PulseConnection*, bool>*>(userdata);
    result->second = success != 0;
    result->first->signal();
}

}  // namespace

PulseRecordStream::PulseRecordStream(std::shared_ptr<PulseConnection> connection, const PulseSourceDetails& details,
                                     AudioRecordStreamHandlers handlers)
    : m_connection(std::move(connection)),
      m_sourceId(details.source.id),
      m_sourceUid(details.source.uid),
      m_sampleRate(details.sampleFormat.rate),
      m_channels(details.sampleFormat.channels),
      m_onBlock(std::move(handlers.onBlock)),
      m_relay(std::make_shared<EventRelay>()),
      m_eventContext(handlers.eventContext != nullptr ? handlers.eventContext : QCoreApplication::instance()),
      m_silence(static_cast<std::size_t>(AudioBlock::kMaxFrames) * details.sampleFormat.channels, 0.0F) {
    m_relay->handler = std::move(handlers.onEvent);
}

AudioHalResult<std::unique_ptr<AudioRecordStream>> PulseRecordStream::openLocked(
    std::shared_ptr<PulseConnection> connection, const PulseSourceDetails& details,
    AudioRecordStreamHandlers handlers) {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, details.sampleFormat.rate, details.sampleFormat.channels};
    if (!pa_sample_spec_valid(&format)) {
        return AudioHalError{AudioHalError::Kind::operationFailed, PA_ERR_NOTSUPPORTED};
    }
    // The source's own channel map, so that the server passes the channels through instead of remixing
    // them into a default layout.
    const pa_channel_map* map = pa_channel_map_compatible(&details.channelMap, &format) ? &details.channelMap : nullptr;
    pa_context* context = connection->context();
    std::unique_ptr<PulseRecordStream> self(new PulseRecordStream(connection, details, std::move(handlers)));
    self->m_stream = pa_stream_new(context, "Dictation", &format, map);
    if (self->m_stream == nullptr) {
        return connection->lastError();
    }
    pa_stream_set_state_callback(self->m_stream, &onState, self.get());
    pa_stream_set_read_callback(self->m_stream, &onReadable, self.get());

    pa_buffer_attr attributes{};
    attributes.maxlength = kRecordServerDefault;
    attributes.tlength = kRecordServerDefault;
    attributes.prebuf = kRecordServerDefault;
    attributes.minreq = kRecordServerDefault;
    attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentMicros, &format));
    // Not movable: a stream the server moved to another source when ours went away would keep recording
    // from a device nobody chose; failing lets the device manager decide.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    const QByteArray sourceName = details.source.uid.toUtf8();
    if (pa_stream_connect_record(self->m_stream, sourceName.constData(), &attributes, flags) < 0) {
        const AudioHalError error = connection->lastError();
        self->closeLocked();
        return error;
    }
    pa_stream* stream = self->m_stream;
    const bool settled = connection->waitUntil([stream] {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (!settled) {
        qCWarning(lcPulseRecordStream) << "The sound server did not set up the record stream in time";
        self->closeLocked();
        return AudioHalError{AudioHalError::Kind::serviceNotResponding, PA_ERR_TIMEOUT};
    }
    if (pa_stream_get_state(stream) != PA_STREAM_READY) {
        const AudioHalError error = connection->lastError();
        qCWarning(lcPulseRecordStream) << "Cannot record from source" << details.source.id << ":"
                              << pa_strerror(error.pulseError);
        self->closeLocked();
        return error;
    }
    self->m_ready = true;
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream);
    qCInfo(lcPulseRecordStream).nospace() << "Record stream on source " << details.source.id << " (" << details.source.uid
                                 << "): " << format.rate << " Hz, " << format.channels << " ch, fragment "
                                 << (granted != nullptr ? granted->fragsize : 0) << " bytes";
    return std::unique_ptr<AudioRecordStream>(std::move(self));
}

PulseRecordStream::~PulseRecordStream() {
    {
        std::lock_guard relayLock(m_relay->mutex);
        m_relay->handler = nullptr;
    }
    if (m_stream != nullptr) {
        PulseConnection::Lock lock(*m_connection);
        closeLocked();
    }
}

void PulseRecordStream::closeLocked() {
    m_started.store(false, std::memory_order_release);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
        pa_stream_disconnect(m_stream);
    }
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

AudioHalResult<void> PulseRecordStream::start() {
    if (isInBlockHandler()) {
        return refusedInBlockHandler();
    }
    PulseConnection::Lock lock(*m_connection);
    // Before the uncork, so the very first block is not taken for a left-over of the last run.
    m_started.store(true, std::memory_order_release);
    auto uncorked = cork(false);
    if (!uncorked) {
        m_started.store(false, std::memory_order_release);
    }
    return uncorked;
}

AudioHalResult<void> PulseRecordStream::stop() {
    if (isInBlockHandler()) {
        return refusedInBlockHandler();
    }
    PulseConnection::Lock lock(*m_connection);
    m_started.store(false, std::memory_order_release);
    if (m_ended) {
        return {};
    }
    return cork(true);
}

AudioHalResult<void> PulseRecordStream::cork(bool paused) {
    if (m_ended) {
        switch (m_endEvent) {
        case AudioStreamEvent::deviceLost:
            return AudioHalError{AudioHalError::Kind::noSuchSource, PA_ERR_KILLED};
        case AudioStreamEvent::serviceLost:
            return AudioHalError{AudioHalError::Kind::serviceNotResponding, PA_ERR_CONNECTIONTERMINATED};
        case AudioStreamEvent::failed:
            break;
        }
        return AudioHalError{AudioHalError::Kind::operationFailed, PA_ERR_BADSTATE};
    }
    std::pair<const PulseConnection*, bool> done{m_connection.get(), false};
    if (auto completed = m_connection->complete(pa_stream_cork(m_stream, paused ? 1 : 0, &onCorked, &done));
        !completed) {
        return completed;
    }
    if (!done.second) {
        return m_connection->lastError();
    }
    return {};
}

void PulseRecordStream::setDelivery(Delivery delivery) {
    if (isInBlockHandler()) {
        (void)refusedInBlockHandler();
        return;
    }
    PulseConnection::Lock lock(*m_connection);
    if (m_delivery.exchange(delivery, std::memory_order_acq_rel) == delivery || m_ended || !m_ready) {
        return;
    }
    const pa_sample_spec* format = pa_stream_get_sample_spec(m_stream);
    if (format == nullptr) {
        return;
    }
    pa_buffer_attr attributes{};
    attributes.maxlength = kRecordServerDefault;
    attributes.tlength = kRecordServerDefault;
    attributes.prebuf = kRecordServerDefault;
    attributes.minreq = kRecordServerDefault;
    attributes.fragsize = static_cast<std::uint32_t>(
        pa_usec_to_bytes(delivery == Delivery::prompt ? kFragmentMicros : kRelaxedFragmentMicros, format));
    // Not waited for: the server applies it in order with the rest, and a recording that starts meanwhile
    // already has its first samples from the lookback.
    if (pa_operation* operation = pa_stream_set_buffer_attr(m_stream, &attributes, nullptr, nullptr)) {
        pa_operation_unref(operation);
    }
}

bool PulseRecordStream::isInBlockHandler() {
    return t_inBlockHandler;
}

void PulseRecordStream::onReadable(pa_stream* stream, std::size_t /*bytes*/, void* userdata) {
    auto* self = static_cast<PulseRecordStream*>(userdata);
    const void* data = nullptr;
    std::size_t bytes = 0;
    // Each peek gives one fragment as it lies in the server's shared memory; everything that arrived is
    // drained now, so nothing waits for the next wake-up.
    while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
        // Audio that arrives while stopped was captured before the cork took effect: dropped, not kept
        // for the next start.
        if (self->m_started.load(std::memory_order_relaxed)) {
            self->deliver(data, bytes);
        }
        pa_stream_drop(stream);
    }
}

void PulseRecordStream::deliver(const void* data, std::size_t bytes) {
    if (!m_onBlock) {
        return;
    }
    // The server hands out whole frames only.
    const std::size_t frameBytes = sizeof(float) * m_channels;
    auto remaining = static_cast<std::uint32_t>(bytes / frameBytes);
    const auto* samples = static_cast<const float*>(data);
    AudioBlock block;
    block.channels = m_channels;
    block.isGap = data == nullptr;
    while (remaining > 0) {
        block.frames = std::min(remaining, AudioBlock::kMaxFrames);
        block.samples = block.isGap ? m_silence.data() : samples;
        t_inBlockHandler = true;
        m_onBlock(block);
        t_inBlockHandler = false;
        remaining -= block.frames;
        if (!block.isGap) {
            samples += static_cast<std::size_t>(block.frames) * m_channels;
        }
    }
}

void PulseRecordStream::onState(pa_stream* stream, void* userdata) {
    auto* self = static_cast<PulseRecordStream*>(userdata);
    self->m_connection->signal();
    // A failure while opening is the opener's to report. Our own disconnect unhooks this callback first,
    // so a termination seen here came from the server's side.
    if (!self->m_ready || self->m_ended || PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        return;
    }
    self->m_ended = true;
    self->m_started.store(false, std::memory_order_release);
    pa_context* context = pa_stream_get_context(stream);
    const int code = pa_context_errno(context);
    AudioStreamEvent event = AudioStreamEvent::failed;
    if (pa_context_get_state(context) != PA_CONTEXT_READY) {
        event = AudioStreamEvent::serviceLost;
    } else if (code == PA_ERR_KILLED || code == PA_ERR_NOENTITY) {
        // The server kills the streams of a source that goes away, since this one may not be moved.
        event = AudioStreamEvent::deviceLost;
    }
    self->m_endEvent = event;
    qCWarning(lcPulseRecordStream) << "Record stream on source" << self->m_sourceId << "ended:" << pa_strerror(code);
    self->report(event);
}

void PulseRecordStream::report(AudioStreamEvent event) {
    if (m_eventContext == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(
        m_eventContext,
        [relay = m_relay, event] {
            std::lock_guard relayLock(relay->mutex);
            if (!relay->handler) {
                return;
            }
            // A copy: the handler may close the stream, which clears the relay under our feet.
            const auto handler = relay->handler;
            handler(event);
        },
        Qt::QueuedConnection);
}
