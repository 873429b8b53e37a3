/*
 * Runs one libpulse context on a threaded main loop and turns its asynchronous requests into calls
 * that wait. A request carries a callback and a result on the caller's stack; the callback fills
 * the result in the loop thread and calls signal(), which wakes the caller inside complete().
 * Methods ending in Locked, like complete() and waitUntil(), need the loop lock held and must not
 * run in the loop thread, which would wait for itself. News of sources and the default is compared
 * with m_watched and m_defaultSourceName, so that only differences reach the handlers. A broken
 * connection is not revived; a new one is opened instead.
 */
#include "platform/audio/PulseConnection.h"

#include "platform/base/Logging.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <cmath>

QUELVOX_LOGGING_CATEGORY(lcPulseConnection, "AudioHal")

namespace {

// A missing list and a missing key both give a null QString, which callers can compare like any
// other.
QString property(const pa_proplist* properties, const char* key) {
    const char* value = properties != nullptr ? pa_proplist_gets(properties, key) : nullptr;
    return value != nullptr ? QString::fromUtf8(value) : QString();
}

// An error the server answered with: a missing entity is a source that is not (or no longer) there.
AudioHalError answeredError(int code) {
    return AudioHalError{
        code == PA_ERR_NOENTITY ? AudioHalError::Kind::noSuchSource : AudioHalError::Kind::operationFailed, code};
}

bool isMonitorSource(const pa_source_info& info) {
    // PipeWire's pulse server marks monitors by class only on some versions; PulseAudio by the sink index.
    return info.monitor_of_sink != PA_INVALID_INDEX || property(info.proplist, PA_PROP_DEVICE_CLASS) == "monitor";
}

// The pair holds the connection to wake and the outcome. Callers start it with false, so a request
// without a reported success counts as failed.
void onSuccess(pa_context* /*context*/, int success, void* userdata) {
    auto* result = static_cast<std::pair<const PulseConnection*, bool>*>(userdata);
    result->second = success != 0;
    result->first->signal();
}

// Collects the answer of one source query.
struct SourceQuery {
    const PulseConnection* connection = nullptr;
    std::vector<PulseSourceDetails> found;
    int error = 0;
};

// eol is 0 for each source, positive at the end of the list and negative on an error. A list of
// three sources therefore makes four calls. The details are copied at once, since info is gone
// after the callback. Signalling at each call is harmless: the waiter checks the operation's state
// and sleeps on until it is finished.
void onSourceInfo(pa_context* context, const pa_source_info* info, int eol, void* userdata) {
    auto* query = static_cast<SourceQuery*>(userdata);
    if (eol < 0) {
        query->error = pa_context_errno(context);
    } else if (eol == 0 && info != nullptr) {
        query->found.push_back(PulseConnection::describe(*info));
    }
    query->connection->signal();
}

struct ServerQuery {
    const PulseConnection* connection = nullptr;
    QString defaultSourceName;
};

// Leaves the name empty when the server has no default source.
void onServerInfo(pa_context* /*context*/, const pa_server_info* info, void* userdata) {
    auto* query = static_cast<ServerQuery*>(userdata);
    if (info != nullptr && info->default_source_name != nullptr) {
        query->defaultSourceName = QString::fromUtf8(info->default_source_name);
    }
    query->connection->signal();
}

struct Deadline {
    const PulseConnection* connection = nullptr;
    bool passed = false;
};

// pa_threaded_mainloop_wait() has no timeout of its own, so this timer ends the wait by setting
// the flag and waking the waiter like an answer would.
void onDeadline(pa_mainloop_api* /*api*/, pa_time_event* /*event*/, const struct timeval* /*when*/, void* userdata) {
    auto* deadline = static_cast<Deadline*>(userdata);
    deadline->passed = true;
    deadline->connection->signal();
}

}  // namespace

PulseConnection::PulseConnection() = default;

AudioHalResult<std::shared_ptr<PulseConnection>> PulseConnection::open() {
    std::shared_ptr<PulseConnection> connection(new PulseConnection());
    connection->m_loop = pa_threaded_mainloop_new();
    if (connection->m_loop == nullptr) {
        return AudioHalError{AudioHalError::Kind::serviceNotResponding, PA_ERR_INTERNAL};
    }
    if (pa_threaded_mainloop_start(connection->m_loop) < 0) {
        return AudioHalError{AudioHalError::Kind::serviceNotResponding, PA_ERR_INTERNAL};
    }
    // Declared after connection, so an early return unlocks before the connection is destroyed.
    // The destructor joins the loop thread, which could not finish while this thread still held
    // the lock.
    Lock lock(*connection);
    if (auto connected = connection->connectLocked(); !connected) {
        return connected.error();
    }
    if (auto subscribed = connection->subscribeLocked(); !subscribed) {
        return subscribed.error();
    }
    return connection;
}

PulseConnection::~PulseConnection() {
    // The loop could not be created, so there is no lock to take and nothing else to release.
    if (m_loop == nullptr) {
        return;
    }
    {
        Lock lock(*this);
        m_events = {};
        if (m_context != nullptr) {
            // Pending requests are cancelled with the context, so no callback can reach this object later.
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
            // Disconnecting changes the context's state. With the state callback already removed,
            // that is not logged as a lost server.
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
    }
    // Outside the scope of the lock: stopping waits for the loop thread to end, and that thread
    // needs the lock to get there.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

// Must not be constructed in the loop thread: libpulse forbids locking there, and its callbacks
// already run with the lock held.
PulseConnection::Lock::Lock(const PulseConnection& connection) : m_loop(connection.m_loop) {
    pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Lock::~Lock() {
    pa_threaded_mainloop_unlock(m_loop);
}

bool PulseConnection::isInLoopThread() const {
    return pa_threaded_mainloop_in_thread(m_loop) != 0;
}

// Wakes all threads waiting on this loop, whichever request they wait for; each then checks its
// own condition. The 0 lets the loop thread go on without waiting for them to take note.
void PulseConnection::signal() const {
    pa_threaded_mainloop_signal(m_loop, 0);
}

// Waiting releases the loop lock, which lets the callbacks run, and takes it back before
// returning. So done() is evaluated with the lock held, but anything else the lock guards may have
// changed by the time this returns.
bool PulseConnection::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) const {
    if (done()) {
        return true;
    }
    Deadline deadline{this};
    // libpulse counts in microseconds from its own clock: a timeout of 500 ms becomes 500000 added
    // to the current time.
    const auto micros = static_cast<pa_usec_t>(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
    pa_time_event* timer = pa_context_rttime_new(m_context, pa_rtclock_now() + micros, &onDeadline, &deadline);
    // A loop, because a wake-up may be meant for another waiter or come from one item of a longer
    // answer.
    while (!done() && !deadline.passed) {
        pa_threaded_mainloop_wait(m_loop);
    }
    if (timer != nullptr) {
        // The timer points at deadline on this stack frame, so it has to go before the function
        // returns.
        freeTimer(timer);
    }
    // Asked once more instead of looking at the deadline, so an answer that arrived together with
    // the timeout still counts.
    return done();
}

void PulseConnection::freeTimer(pa_time_event* timer) const {
    pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
}

// Takes over the caller's reference to the operation and releases it on each path. Success means
// only that the server's reply was handled; whether it agreed is in the result the callback
// filled, which callers look at themselves. A null operation is a request libpulse did not send,
// and the reason is in the context's error.
AudioHalResult<void> PulseConnection::complete(pa_operation* operation) const {
    if (operation == nullptr) {
        return lastError();
    }
    const bool finished = waitUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    if (!finished) {
        // The callback points at the caller's stack: it must never run after this returns.
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
        qCWarning(lcPulseConnection) << "The sound server did not answer within" << kRequestTimeout.count() << "ms";
        return AudioHalError{AudioHalError::Kind::serviceNotResponding, PA_ERR_TIMEOUT};
    }
    const pa_operation_state_t state = pa_operation_get_state(operation);
    pa_operation_unref(operation);
    // A request still running when the context breaks ends as cancelled, and lastError() then
    // finds the context not ready and reports serviceNotResponding.
    if (state == PA_OPERATION_CANCELLED) {
        return lastError();
    }
    return {};
}

// Tells a broken connection from a refused request: unless the context is ready, the kind is
// serviceNotResponding whatever the code. The context keeps just its latest error, so this has to
// be called before another request replaces it.
AudioHalError PulseConnection::lastError() const {
    if (m_context == nullptr || pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        const int code = m_context != nullptr ? pa_context_errno(m_context) : PA_ERR_CONNECTIONTERMINATED;
        return AudioHalError{AudioHalError::Kind::serviceNotResponding, code};
    }
    return answeredError(pa_context_errno(m_context));
}

AudioHalResult<void> PulseConnection::connectLocked() {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Quelvox");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "com.quelvox.app");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "com.quelvox.app");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Quelvox", properties);
    // The context has made its own copy of the properties, so they can be freed even when it could
    // not be created.
    pa_proplist_free(properties);
    if (m_context == nullptr) {
        return AudioHalError{AudioHalError::Kind::serviceNotResponding, PA_ERR_INTERNAL};
    }
    // Set before connecting, because waitUntil() below depends on onContextState() to wake it at
    // each change.
    pa_context_set_state_callback(m_context, &onContextState, this);
    // No autospawn: a desktop's server is started by its session, and one spawned by us would be a
    // private server that no other application plays to.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const int code = pa_context_errno(m_context);
        qCWarning(lcPulseConnection) << "Cannot connect to the sound server:" << pa_strerror(code);
        return AudioHalError{AudioHalError::Kind::serviceNotResponding, code};
    }
    // Connecting, authorizing and setting the name are good states but not ready ones, so the wait
    // goes on through them and ends at ready, failed or terminated.
    const auto settled = [this] {
        const pa_context_state_t state = pa_context_get_state(m_context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    };
    if (!waitUntil(settled)) {
        qCWarning(lcPulseConnection) << "The sound server did not accept the connection within" << kRequestTimeout.count()
                              << "ms";
        return AudioHalError{AudioHalError::Kind::serviceNotResponding, PA_ERR_TIMEOUT};
    }
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        const int code = pa_context_errno(m_context);
        qCWarning(lcPulseConnection) << "Cannot connect to the sound server:" << pa_strerror(code);
        return AudioHalError{AudioHalError::Kind::serviceNotResponding, code};
    }
    // Set only once the context is ready. A failure during the attempt therefore finds the flag
    // false in onContextState() and is returned as an error here, not announced as a loss.
    m_alive.store(true, std::memory_order_release);
    qCInfo(lcPulseConnection) << "Connected to" << pa_context_get_server(m_context) << "protocol"
                       << pa_context_get_server_protocol_version(m_context);
    return {};
}

// Subscribes before reading the baseline, so a change made during the reading is still announced.
// During open() there are no handlers yet; news that comes in while complete() waits only updates
// m_watched and m_defaultSourceName.
AudioHalResult<void> PulseConnection::subscribeLocked() {
    pa_context_set_subscribe_callback(m_context, &onSubscription, this);
    std::pair<const PulseConnection*, bool> subscribed{this, false};
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
    if (auto done = complete(pa_context_subscribe(m_context, mask, &onSuccess, &subscribed)); !done) {
        return done.error();
    }
    // What is known now is the baseline: only later differences are news.
    SourceQuery query{this, {}, 0};
    if (auto done = complete(pa_context_get_source_info_list(m_context, &onSourceInfo, &query)); !done) {
        return done.error();
    }
    for (const PulseSourceDetails& details : query.found) {
        // The loudest channel stands for the volume, as in onWatchedSource(), which compares
        // against this value.
        m_watched[details.source.id] = WatchedSource{details.source.isMonitor, pa_cvolume_max(&details.volume)};
    }
    auto defaultName = defaultSourceNameLocked();
    if (!defaultName) {
        return defaultName.error();
    }
    m_defaultSourceName = defaultName.value();
    return {};
}

// Because handlers run with the loop lock held, none of the old ones is running or will start once
// this returns. It must not be called from a handler, which is in the loop thread.
void PulseConnection::setEvents(Events events) {
    Lock lock(*this);
    m_events = std::move(events);
}

// The exchange lets the loss be reported once, even if the context passes through more than one
// bad state. The signal is sent at each change, good or bad, since connectLocked() waits for the
// state and a pending request must wake when the context breaks.
void PulseConnection::onContextState(pa_context* context, void* userdata) {
    auto* self = static_cast<PulseConnection*>(userdata);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) &&
        self->m_alive.exchange(false, std::memory_order_acq_rel)) {
        qCWarning(lcPulseConnection) << "Lost the sound server:" << pa_strerror(pa_context_errno(context));
        if (self->m_events.lost) {
            self->m_events.lost();
        }
    }
    self->signal();
}

// The event packs what changed and how into one number. A removed source arrives as 0x21: the
// facility mask leaves 1, a source, and the type mask leaves 0x20, a removal. The details are
// asked for without waiting, because this is the thread that would deliver them.
void PulseConnection::onSubscription(pa_context* context, pa_subscription_event_type_t event, std::uint32_t index,
                                     void* userdata) {
    auto* self = static_cast<PulseConnection*>(userdata);
    const auto facility = static_cast<unsigned>(event) & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto type = static_cast<unsigned>(event) & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        // The server announces every change of its settings alike; only the default source matters here.
        if (pa_operation* op = pa_context_get_server_info(context, &onServerInfoChanged, self)) {
            // Gives up only this reference. The request keeps running, and its answer goes to
            // onServerInfoChanged().
            pa_operation_unref(op);
        }
    } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
        if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
            const auto found = self->m_watched.find(index);
            if (found != self->m_watched.end()) {
                // Read before the erase, which invalidates found. Monitors leave the map silently,
                // since listeners are told of microphones only.
                const bool wasMicrophone = !found->second.isMonitor;
                self->m_watched.erase(found);
                if (wasMicrophone && self->m_events.sourcesChanged) {
                    self->m_events.sourcesChanged();
                }
            }
        } else if (pa_operation* op = pa_context_get_source_info_by_index(context, index, &onWatchedSource, self)) {
            // A new source or a change (volume, state, ...): its details tell which.
            pa_operation_unref(op);
        }
    }
}

void PulseConnection::onWatchedSource(pa_context* /*context*/, const pa_source_info* info, int eol, void* userdata) {
    // A source that went away before the answer ends with an error and no info; its removal is handled apart.
    if (eol != 0 || info == nullptr) {
        return;
    }
    auto* self = static_cast<PulseConnection*>(userdata);
    const bool isMonitor = isMonitorSource(*info);
    const pa_volume_t volume = pa_cvolume_max(&info->volume);
    // try_emplace() leaves an existing entry as it was, so when added is false the entry still
    // holds the previous volume to compare with. Monitors are entered too but not reported.
    const auto [entry, added] = self->m_watched.try_emplace(info->index, WatchedSource{isMonitor, volume});
    if (isMonitor) {
        return;
    }
    if (added) {
        if (self->m_events.sourcesChanged) {
            self->m_events.sourcesChanged();
        }
    } else if (entry->second.volume != volume) {
        // Reached only when the loudest channel moved. A mute, a state change, or a balance going
        // from 100 % and 80 % to 100 % and 50 % makes no news, although the server announces it as
        // a change of the source.
        entry->second.volume = volume;
        if (self->m_events.sourceVolumeChanged) {
            self->m_events.sourceVolumeChanged(info->index, toScalar(info->volume));
        }
    }
}

void PulseConnection::onServerInfoChanged(pa_context* /*context*/, const pa_server_info* info, void* userdata) {
    auto* self = static_cast<PulseConnection*>(userdata);
    if (info == nullptr) {
        return;
    }
    const QString name =
        info->default_source_name != nullptr ? QString::fromUtf8(info->default_source_name) : QString();
    // An empty name takes part in the comparison, so losing the default source altogether is news
    // as well.
    if (name != self->m_defaultSourceName) {
        self->m_defaultSourceName = name;
        if (self->m_events.defaultSourceChanged) {
            self->m_events.defaultSourceChanged();
        }
    }
}

// Monitors are included; leaving them out is up to the caller. Having no sources is a success with
// an empty list, while an error the server answered with is kept apart from complete() failing for
// want of an answer.
AudioHalResult<std::vector<AudioSource>> PulseConnection::sourcesLocked() const {
    SourceQuery query{this, {}, 0};
    if (auto done = complete(pa_context_get_source_info_list(m_context, &onSourceInfo, &query)); !done) {
        return done.error();
    }
    if (query.error != 0) {
        return answeredError(query.error);
    }
    std::vector<AudioSource> sources;
    sources.reserve(query.found.size());
    for (PulseSourceDetails& details : query.found) {
        sources.push_back(std::move(details.source));
    }
    return sources;
}

AudioHalResult<PulseSourceDetails> PulseConnection::sourceLocked(std::uint32_t id) const {
    // This value means "no index" in libpulse, so it is answered here without a request.
    if (id == PA_INVALID_INDEX) {
        return AudioHalError{AudioHalError::Kind::noSuchSource, PA_ERR_NOENTITY};
    }
    SourceQuery query{this, {}, 0};
    if (auto done = complete(pa_context_get_source_info_by_index(m_context, id, &onSourceInfo, &query)); !done) {
        return done.error();
    }
    if (query.found.empty()) {
        // An answer without a source and without an error code is treated as a missing entity,
        // which becomes noSuchSource.
        return answeredError(query.error != 0 ? query.error : PA_ERR_NOENTITY);
    }
    return std::move(query.found.front());
}

AudioHalResult<PulseSourceDetails> PulseConnection::sourceLocked(const QString& uid) const {
    // The server also resolves indexes and "@DEFAULT_SOURCE@" by name; a UID means exactly one name.
    const QByteArray name = uid.toUtf8();
    if (name.isEmpty()) {
        return AudioHalError{AudioHalError::Kind::noSuchSource, PA_ERR_NOENTITY};
    }
    SourceQuery query{this, {}, 0};
    if (auto done = complete(pa_context_get_source_info_by_name(m_context, name.constData(), &onSourceInfo, &query));
        !done) {
        return done.error();
    }
    // If the uid is "1" and the server answers with the source at index 1, that source's name
    // differs. No error was recorded, so the result is PA_ERR_NOENTITY and thus noSuchSource.
    if (query.found.empty() || query.found.front().source.uid != uid) {
        return answeredError(query.error != 0 ? query.error : PA_ERR_NOENTITY);
    }
    return std::move(query.found.front());
}

// An empty name is a success and means that there is no default source.
AudioHalResult<QString> PulseConnection::defaultSourceNameLocked() const {
    ServerQuery query{this, {}};
    if (auto done = complete(pa_context_get_server_info(m_context, &onServerInfo, &query)); !done) {
        return done.error();
    }
    return query.defaultSourceName;
}

// The details should be freshly read under the same lock hold, since their channel volumes are the
// starting point. Channels at 100 % and 50 % set to 0.5 become 50 % and 25 %. If all are at zero
// there is no balance to keep, and libpulse gives each the same volume.
AudioHalResult<void> PulseConnection::setSourceVolumeLocked(const PulseSourceDetails& details, float volume) const {
    pa_cvolume channels = details.volume;
    // Without usable channel volumes, each channel of the source's sample format starts at 100 %,
    // so the scaling below has something to work on and leaves them equal.
    if (!pa_cvolume_valid(&channels)) {
        pa_cvolume_init(&channels);
        pa_cvolume_set(&channels, details.sampleFormat.channels, PA_VOLUME_NORM);
    }
    // Scaling the loudest channel keeps the balance the user set between channels.
    pa_cvolume_scale(&channels, fromScalar(volume));
    std::pair<const PulseConnection*, bool> written{this, false};
    pa_operation* op =
        pa_context_set_source_volume_by_index(m_context, details.source.id, &channels, &onSuccess, &written);
    if (auto done = complete(op); !done) {
        return done.error();
    }
    if (!written.second) {
        return lastError();
    }
    return {};
}

// Copies all it needs, because info and its strings belong to libpulse and last only as long as
// the callback. Missing names become empty strings.
PulseSourceDetails PulseConnection::describe(const pa_source_info& info) {
    PulseSourceDetails details;
    AudioSource& source = details.source;
    source.id = info.index;
    source.uid = QString::fromUtf8(info.name != nullptr ? info.name : "");
    source.name = QString::fromUtf8(info.description != nullptr ? info.description : "");
    source.bus = property(info.proplist, PA_PROP_DEVICE_BUS);
    source.formFactor = property(info.proplist, PA_PROP_DEVICE_FORM_FACTOR);
    source.vendor = property(info.proplist, PA_PROP_DEVICE_VENDOR_NAME);
    // Either sign is enough: a sound card on the PCI bus, or a device on another bus that calls
    // itself internal. A USB headset has neither.
    source.isBuiltIn = source.bus == QLatin1String("pci") || source.formFactor == QLatin1String("internal");
    source.isMonitor = isMonitorSource(info);
    source.sampleRate = info.sample_spec.rate;
    source.channels = info.sample_spec.channels;
    source.latency = std::chrono::microseconds(static_cast<std::chrono::microseconds::rep>(info.latency));
    source.configuredLatency =
        std::chrono::microseconds(static_cast<std::chrono::microseconds::rep>(info.configured_latency));
    source.volume = toScalar(info.volume);
    source.muted = info.mute != 0;
    details.sampleFormat = info.sample_spec;
    details.channelMap = info.channel_map;
    // Kept next to the single number in source.volume, because setSourceVolumeLocked() needs the
    // separate channels to preserve their balance.
    details.volume = info.volume;
    return details;
}

// PA_VOLUME_NORM is 100 %, so a loudest channel at half of it gives 0.5. Sources amplified beyond
// it, say to 150 %, are reported as 1.0, and an invalid volume as 0.
float PulseConnection::toScalar(const pa_cvolume& volume) {
    if (!pa_cvolume_valid(&volume)) {
        return 0.0F;
    }
    const double fraction = static_cast<double>(pa_cvolume_max(&volume)) / static_cast<double>(PA_VOLUME_NORM);
    return static_cast<float>(std::min(fraction, 1.0));
}

// NaN is handled first because std::clamp() would let it through and rounding it gives no defined
// number. Otherwise 0.5 becomes half of PA_VOLUME_NORM, and 1.5 is cut to 1.0, so this never
// amplifies beyond 100 %.
pa_volume_t PulseConnection::fromScalar(float scalar) {
    const double clamped = std::isnan(scalar) ? 0.0 : std::clamp(static_cast<double>(scalar), 0.0, 1.0);
    return static_cast<pa_volume_t>(std::lround(clamped * static_cast<double>(PA_VOLUME_NORM)));
}
