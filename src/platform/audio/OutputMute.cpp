/*
 * Turns libpulse's asynchronous sink requests into blocking reads and writes of the mute flag.
 * Each operation holds m_mutex throughout, gets a live connection, takes the loop lock and gives
 * complete() a request whose callback, run in the loop thread, fills a struct on the caller's
 * stack. That struct may live on the stack because complete() does not return while the callback
 * can still run.
 */
#include "platform/audio/OutputMute.h"

#include "platform/audio/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/introspect.h>

#include <optional>
#include <utility>

namespace {

struct MuteQuery {
    const PulseConnection* connection = nullptr;
    std::optional<OutputMute::Sink> sink;
};

// Runs with eol 0 for the sink and again with a non-zero eol at the end, or only the latter when
// there is no such sink. The name is copied because info lasts only as long as the callback.
void onSinkInfo(pa_context* /*context*/, const pa_sink_info* info, int eol, void* userdata) {
    auto* query = static_cast<MuteQuery*>(userdata);
    if (eol == 0 && info != nullptr) {
        query->sink = OutputMute::Sink{QString::fromUtf8(info->name), info->mute != 0};
    }
    query->connection->signal();
}

struct MuteChange {
    const PulseConnection* connection = nullptr;
    bool succeeded = false;
};

void onMuteSet(pa_context* /*context*/, int success, void* userdata) {
    auto* change = static_cast<MuteChange*>(userdata);
    change->succeeded = success != 0;
    change->connection->signal();
}

}  // namespace

OutputMute::OutputMute(QString sinkName) : m_sinkName(std::move(sinkName)) {}

OutputMute::~OutputMute() = default;

AudioHalResult<std::shared_ptr<PulseConnection>> OutputMute::connection() {
    if (m_connection && m_connection->isAlive()) {
        return m_connection;
    }
    // Dropped before the attempt, so that a failed open() leaves no connection behind and the next
    // operation tries anew.
    m_connection.reset();
    auto opened = PulseConnection::open();
    if (!opened) {
        return opened.error();
    }
    m_connection = opened.value();
    return m_connection;
}

AudioHalResult<bool> OutputMute::isMuted() {
    auto found = sink(m_sinkName);
    if (!found) {
        return found.error();
    }
    return found.value().muted;
}

AudioHalResult<void> OutputMute::setMuted(bool muted) {
    return setMuted(m_sinkName, muted);
}

AudioHalResult<OutputMute::Sink> OutputMute::sink() {
    return sink(m_sinkName);
}

AudioHalResult<OutputMute::Sink> OutputMute::sink(const QString& sinkName) {
    std::lock_guard guard(m_mutex);
    auto live = connection();
    if (!live) {
        return live.error();
    }
    const PulseConnection& server = *live.value();
    const QByteArray name = sinkName.toUtf8();
    PulseConnection::Lock lock(server);
    MuteQuery query{&server, std::nullopt};
    if (auto done =
            server.complete(pa_context_get_sink_info_by_name(server.context(), name.constData(), &onSinkInfo, &query));
        !done) {
        return done.error();
    }
    // complete() reports only that an answer came. A refusal is an answer too, and shows as a sink
    // that was not filled in.
    if (!query.sink) {
        return server.lastError();
    }
    return *query.sink;
}

AudioHalResult<void> OutputMute::setMuted(const QString& sinkName, bool muted) {
    std::lock_guard guard(m_mutex);
    auto live = connection();
    if (!live) {
        return live.error();
    }
    const PulseConnection& server = *live.value();
    const QByteArray name = sinkName.toUtf8();
    PulseConnection::Lock lock(server);
    MuteChange change{&server, false};
    if (auto done = server.complete(
            pa_context_set_sink_mute_by_name(server.context(), name.constData(), muted ? 1 : 0, &onMuteSet, &change));
        !done) {
        return done.error();
    }
    // The flag started out false, so only an explicit success from the server gets past this
    // check.
    if (!change.succeeded) {
        return server.lastError();
    }
    return {};
}
