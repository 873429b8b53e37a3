/*
 * Answers questions about microphones and opens record streams through one shared connection to
 * the sound server. Calls go the same way: connection() refuses the loop thread and hands out a
 * live connection, the loop lock is taken, and the connection's methods ending in Locked do the
 * work. News travels the other way: the connection's handlers run in the loop thread and queue
 * signals to this object's thread. m_connectionMutex comes before the loop lock and is released
 * when connection() returns, so it is not held during the requests that follow.
 */
#include "platform/audio/PulseAudioHal.h"

#include "platform/audio/PulseConnection.h"
#include "platform/audio/PulseRecordStream.h"
#include "platform/base/Logging.h"

#include <QMetaObject>

QUELVOX_LOGGING_CATEGORY(lcAudioHal, "AudioHal")

namespace {

// Waiting for the server from its own thread would wait for ever: that thread is the one that answers.
AudioHalError calledFromLoopThread() {
    qCCritical(lcAudioHal) << "AudioHal called from the sound server's thread (a block handler); refused";
    return AudioHalError{AudioHalError::Kind::operationFailed, 0};
}

}  // namespace

PulseAudioHal::PulseAudioHal(QObject* parent) : AudioHal(parent) {}

PulseAudioHal::~PulseAudioHal() {
    std::lock_guard guard(m_connectionMutex);
    // setEvents() waits for the loop lock, so a handler that is running finishes first and none
    // starts afterwards. Signals already queued to this object are dropped by QObject's
    // destructor.
    if (m_connection) {
        // Streams may keep the connection alive; its news must not reach this object any more.
        m_connection->setEvents({});
        m_connection.reset();
    }
}

AudioHalResult<std::shared_ptr<PulseConnection>> PulseAudioHal::connection() {
    // Checked before taking the mutex: a thread that holds it may be waiting for the very lock the
    // handler's thread holds.
    if (PulseRecordStream::isInBlockHandler()) {
        return calledFromLoopThread();
    }
    std::lock_guard guard(m_connectionMutex);
    if (m_connection && m_connection->isInLoopThread()) {
        return calledFromLoopThread();
    }
    if (m_connection && m_connection->isAlive()) {
        return m_connection;
    }
    if (m_connection) {
        // A stream may still hold the broken connection, so the handlers, which capture this
        // object, are taken away before it is let go.
        m_connection->setEvents({});
        m_connection.reset();
    }
    auto opened = PulseConnection::open();
    if (!opened) {
        return opened.error();
    }
    m_connection = opened.value();
    PulseConnection::Events events;
    // These handlers run in the loop thread with its lock held. They must only post: one that
    // waited for m_connectionMutex would deadlock with setEvents(), which is called under that
    // mutex and waits for the loop lock.
    events.sourcesChanged = [this] { postSourcesChanged(); };
    events.defaultSourceChanged = [this] { postDefaultSourceChanged(); };
    events.sourceVolumeChanged = [this](std::uint32_t id, float volume) {
        QMetaObject::invokeMethod(
            this, [this, id, volume] { Q_EMIT sourceVolumeChanged(id, volume); }, Qt::QueuedConnection);
    };
    // After a restart of the server every index is new: listeners re-read, which connects again.
    events.lost = [this] {
        postSourcesChanged();
        postDefaultSourceChanged();
    };
    m_connection->setEvents(std::move(events));
    return m_connection;
}

void PulseAudioHal::postSourcesChanged() {
    // Only the caller that turns the flag from false to true posts. Three changes before the
    // queued call runs thus give one sourcesChanged().
    if (m_sourcesChangePending.exchange(true)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a change that arrives while the slots are reading
            // posts another notice instead of being swallowed by this one.
            m_sourcesChangePending.store(false);
            Q_EMIT sourcesChanged();
        },
        Qt::QueuedConnection);
}

void PulseAudioHal::postDefaultSourceChanged() {
    if (m_defaultChangePending.exchange(true)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_defaultChangePending.store(false);
            Q_EMIT defaultSourceChanged();
        },
        Qt::QueuedConnection);
}

AudioHalResult<void> PulseAudioHal::connectToServer() {
    auto live = connection();
    if (!live) {
        return live.error();
    }
    return {};
}

AudioHalResult<std::vector<AudioSource>> PulseAudioHal::inputSources() {
    auto live = connection();
    if (!live) {
        return live.error();
    }
    // Declared after live, so it is unlocked before live gives up its share, which could be the
    // last. The connection's destructor takes the loop lock itself and then stops the loop, which
    // must not happen while this thread holds the lock.
    PulseConnection::Lock lock(*live.value());
    auto sources = live.value()->sourcesLocked();
    if (!sources) {
        return sources.error();
    }
    std::vector<AudioSource> microphones;
    for (AudioSource& source : sources.value()) {
        if (!source.isMonitor) {
            microphones.push_back(std::move(source));
        }
    }
    return microphones;
}

AudioHalResult<std::optional<AudioSource>> PulseAudioHal::defaultInputSource() {
    auto live = connection();
    if (!live) {
        return live.error();
    }
    PulseConnection::Lock lock(*live.value());
    auto name = live.value()->defaultSourceNameLocked();
    if (!name) {
        return name.error();
    }
    // An empty name means the server has no default: a success without a value, not an error.
    if (name.value().isEmpty()) {
        return std::optional<AudioSource>();
    }
    auto details = live.value()->sourceLocked(name.value());
    if (!details) {
        // Named but gone: the server is about to pick another default and will announce it.
        if (details.error().kind == AudioHalError::Kind::noSuchSource) {
            return std::optional<AudioSource>();
        }
        return details.error();
    }
    // inputSources() leaves monitors out, so a default that is one counts as no input here.
    if (details.value().source.isMonitor) {
        return std::optional<AudioSource>();
    }
    return std::optional<AudioSource>(std::move(details.value().source));
}

// The type of lookup picks the overload of sourceLocked(): a number is taken as the server's
// index, a QString as an exact name. Monitors are found too, unlike in inputSources().
template <typename Lookup>
AudioHalResult<AudioSource> PulseAudioHal::sourceBy(const Lookup& lookup) {
    auto live = connection();
    if (!live) {
        return live.error();
    }
    PulseConnection::Lock lock(*live.value());
    auto details = live.value()->sourceLocked(lookup);
    if (!details) {
        return details.error();
    }
    return std::move(details.value().source);
}

AudioHalResult<AudioSource> PulseAudioHal::sourceById(std::uint32_t id) {
    return sourceBy(id);
}

AudioHalResult<AudioSource> PulseAudioHal::sourceByUid(const QString& uid) {
    return sourceBy(uid);
}

AudioHalResult<float> PulseAudioHal::sourceVolume(std::uint32_t id) {
    auto source = sourceById(id);
    if (!source) {
        return source.error();
    }
    return source.value().volume;
}

AudioHalResult<void> PulseAudioHal::setSourceVolume(std::uint32_t id, float volume) {
    auto live = connection();
    if (!live) {
        return live.error();
    }
    PulseConnection::Lock lock(*live.value());
    // Read and written under one lock hold, so the balance kept is the one the source has now.
    auto details = live.value()->sourceLocked(id);
    if (!details) {
        return details.error();
    }
    return live.value()->setSourceVolumeLocked(details.value(), volume);
}

template <typename Lookup>
AudioHalResult<std::unique_ptr<AudioRecordStream>> PulseAudioHal::openStream(const Lookup& lookup,
                                                                             AudioRecordStreamHandlers handlers) {
    auto live = connection();
    if (!live) {
        return live.error();
    }
    PulseConnection::Lock lock(*live.value());
    auto details = live.value()->sourceLocked(lookup);
    if (!details) {
        return details.error();
    }
    // Still under the lock hold that covered the lookup, so the stream is opened with the details
    // just read.
    return PulseRecordStream::openLocked(live.value(), details.value(), std::move(handlers));
}

AudioHalResult<std::unique_ptr<AudioRecordStream>> PulseAudioHal::openRecordStream(std::uint32_t sourceId,
                                                                                   AudioRecordStreamHandlers handlers) {
    return openStream(sourceId, std::move(handlers));
}

AudioHalResult<std::unique_ptr<AudioRecordStream>> PulseAudioHal::openRecordStream(const QString& sourceUid,
                                                                                   AudioRecordStreamHandlers handlers) {
    return openStream(sourceUid, std::move(handlers));
}
