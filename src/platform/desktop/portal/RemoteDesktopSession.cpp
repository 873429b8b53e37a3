/*
 * Types keys into other programs through the desktop's RemoteDesktop portal on D-Bus. open() goes
 * through CreateSession, SelectDevices and Start in that order, waiting for each response, and
 * then sets m_state to started, which send() needs for every key. Refusals, a Closed signal and a
 * vanished portal service lead to end(), which reports a reason; close() ends without one. Since
 * the session can end or be destroyed during a wait, the coroutines look at a QPointer to it and
 * at m_state again before they go on. The settled() signal wakes callers waiting in start().
 */
#include "platform/desktop/portal/RemoteDesktopSession.h"

#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/portal/PortalRequest.h"

#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>

#include <memory>
#include <vector>

QUELVOX_LOGGING_CATEGORY(lcRemoteDesktop, "Typing")

namespace {

const QString kRemoteDesktopInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kPortalSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// A bit of the portal's device mask: asked for in SelectDevices, and tested in the offered and the
// granted devices.
constexpr uint kKeyboard = 1;
// Kept until the user takes the permission back in the desktop's settings.
constexpr uint kPersistUntilRevoked = 2;
// A portal answers its properties at once; an activation that hangs must not hold up a dictation.
constexpr int kPropertyTimeoutMs = 2000;

// Blocks the calling thread for up to kPropertyTimeoutMs. An error reply, a timeout and a value
// that is no number all come back as nullopt, so callers need only one check.
std::optional<uint> readProperty(const QDBusConnection& bus, const QString& name) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(PortalRequest::kService, PortalRequest::kPath,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kRemoteDesktopInterface << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, kPropertyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    // Properties.Get wraps its result in a D-Bus variant, which has to be unpacked before the
    // number can be read.
    const uint value = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt(&ok);
    return ok ? std::optional<uint>(value) : std::nullopt;
}

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(PortalRequest::kService, PortalRequest::kPath, kRemoteDesktopInterface, method);
}

}  // namespace

std::optional<uint> RemoteDesktopSession::offeredVersion(const QDBusConnection& bus) {
    const std::optional<uint> devices = readProperty(bus, QStringLiteral("AvailableDeviceTypes"));
    // The mask may hold other devices too: 3 & 1 is 1, so a keyboard is offered, while 2 & 1 is 0
    // and the portal is of no use here.
    if (!devices || (*devices & kKeyboard) == 0) {
        return std::nullopt;
    }
    return readProperty(bus, QStringLiteral("version"));
}

RemoteDesktopSession::RemoteDesktopSession(QDBusConnection bus, UserDefaults& settings, uint version, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_settings(settings), m_version(version) {
    // A portal that leaves the bus takes its sessions with it and can send no Closed signal. This
    // applies to an idle session as well: it becomes ended, and start() then opens nothing.
    auto* watcher =
        new QDBusServiceWatcher(PortalRequest::kService, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { end(QStringLiteral("the desktop’s portal went away")); });
}

RemoteDesktopSession::~RemoteDesktopSession() {
    close();
}

// Callers that come while a start is under way join it instead of opening a second session. An
// ended session gives false at once, without a dialog.
QCoro::Task<bool> RemoteDesktopSession::start() {
    QPointer<RemoteDesktopSession> self(this);
    if (m_state == State::idle) {
        // The task runs at once up to its first wait, so m_state has left idle when this returns.
        // The state is checked afresh below because waiting for settled() after it was emitted
        // would never finish.
        open();
    }
    if (m_state == State::starting) {
        co_await qCoro(this, &RemoteDesktopSession::settled);
    }
    co_return self&& m_state == State::started;
}

QCoro::Task<> RemoteDesktopSession::open() {
    QPointer<RemoteDesktopSession> self(this);
    m_state = State::starting;
    m_closedWhileStarting = false;
    const QString sessionToken = PortalRequest::newToken("quelvox_keys");
    // Each request carries a token of its own, by which PortalRequest::send() is told which
    // response to wait for.
    QString token = PortalRequest::newToken("quelvox_create");
    QDBusMessage create = call(QStringLiteral("CreateSession"));
    create << QVariantMap{{QStringLiteral("handle_token"), token},
                          {QStringLiteral("session_handle_token"), sessionToken}};
    const PortalRequest::Response created = co_await PortalRequest::send(m_bus, create, token);
    // Whoever changed the state during the wait, close() or end(), has emitted settled() already,
    // so there is nothing left to do here. The pointer is tested first, as m_state is gone with
    // the object. The same check follows the two later requests.
    if (!self || m_state != State::starting) {
        co_return;
    }
    if (!created.ok()) {
        end(QStringLiteral("the desktop opened no remote session: %1").arg(created.error));
        co_return;
    }
    // Without a handle in the response, the path is built from the session token chosen above.
    m_session = created.results.value(QStringLiteral("session_handle")).toString();
    if (m_session.isEmpty()) {
        m_session = PortalRequest::handlePath(m_bus, QStringLiteral("session"), sessionToken);
    }
    // Subscribed before the next request, so that a session closed during device selection or the
    // user's dialog is noticed.
    watchSession(true);

    token = PortalRequest::newToken("quelvox_devices");
    QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("types"), kKeyboard}};
    const QString storedToken = m_settings.string(kRestoreTokenKey);
    // Before version 2 the portal knows neither, and a desktop may refuse options it does not know.
    if (m_version >= 2) {
        options.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        if (!storedToken.isEmpty()) {
            options.insert(QStringLiteral("restore_token"), storedToken);
        }
    }
    QDBusMessage select = call(QStringLiteral("SelectDevices"));
    select << QVariant::fromValue(QDBusObjectPath(m_session)) << options;
    const PortalRequest::Response selected = co_await PortalRequest::send(m_bus, select, token);
    if (!self || m_state != State::starting) {
        co_return;
    }
    if (!selected.ok()) {
        end(QStringLiteral("the desktop offers no remote keyboard: %1").arg(selected.error));
        co_return;
    }

    token = PortalRequest::newToken("quelvox_start");
    QDBusMessage startCall = call(QStringLiteral("Start"));
    startCall << QVariant::fromValue(QDBusObjectPath(m_session)) << QString()
              << QVariantMap{{QStringLiteral("handle_token"), token}};
    qCInfo(lcRemoteDesktop) << "asking the desktop for a remote keyboard"
                            << (m_version >= 2 && !storedToken.isEmpty() ? "(with the permission given before)"
                                                                         : "(it may ask the user)");
    const PortalRequest::Response startedResponse = co_await PortalRequest::send(m_bus, startCall, token);
    if (!self || m_state != State::starting) {
        co_return;
    }
    if (!startedResponse.ok()) {
        // Only a cancelled start drops the token. After any other failure it stays in the settings
        // for the next attempt.
        if (startedResponse.status == PortalRequest::Response::Status::cancelled && !storedToken.isEmpty()) {
            m_settings.remove(kRestoreTokenKey);  // the permission it stood for is gone
        }
        end(startedResponse.status == PortalRequest::Response::Status::cancelled
                ? QStringLiteral("the user did not allow Quelvox to type")
                : QStringLiteral("the desktop did not start the remote session: %1").arg(startedResponse.error));
        co_return;
    }
    // Start may report success although Closed came in during the wait; such a session would take
    // no keys.
    if (m_closedWhileStarting) {
        end(QStringLiteral("the desktop ended the remote session as it started"));
        co_return;
    }
    // Success alone does not mean that a keyboard was granted. A response without "devices" reads
    // as 0 and ends here too.
    if ((startedResponse.results.value(QStringLiteral("devices")).toUInt() & kKeyboard) == 0) {
        end(QStringLiteral("the desktop granted no keyboard"));
        co_return;
    }
    if (m_version >= 2) {
        // The portal may replace the token at each start, so the newest is kept; an unchanged one
        // causes no write to the settings.
        const QString newToken = startedResponse.results.value(QStringLiteral("restore_token")).toString();
        if (!newToken.isEmpty() && newToken != storedToken) {
            m_settings.setString(kRestoreTokenKey, newToken);
        }
    }
    // Set before the signals go out, so that their receivers and the callers resumed in start()
    // already find the session usable.
    m_state = State::started;
    qCInfo(lcRemoteDesktop) << "the desktop takes our keys";
    Q_EMIT started();
    Q_EMIT settled();
}

QCoro::Task<bool> RemoteDesktopSession::send(std::vector<Key> keys) {
    QPointer<RemoteDesktopSession> self(this);
    // One at a time: the portal handles its calls on several threads, and keys sent without waiting for
    // each answer reach the desktop out of order (measured with xdg-desktop-portal 1.16), a release
    // before its press.
    std::vector<std::uint32_t> held;
    QString error;
    for (const Key& key : keys) {
        // Tested before every key, since the session may have ended while the previous key waited
        // for its answer.
        if (!self || m_state != State::started) {
            error = QStringLiteral("the session ended");
            break;
        }
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(keyCall(key)), this);
        const std::unique_ptr<QDBusPendingCallWatcher> owner(watcher);
        co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
        if (watcher->isError()) {
            error = watcher->error().message();
            break;
        }
        // Only keys the portal has accepted are recorded. If A and B are pressed, A is released
        // and the next call fails, held contains just B, and B is released below.
        if (key.pressed) {
            held.push_back(key.keysym);
        } else {
            std::erase(held, key.keysym);
        }
    }
    if (error.isEmpty()) {
        co_return true;
    }
    if (self) {
        qCWarning(lcRemoteDesktop).noquote() << "keys stopped:" << error;
        // Whatever went through, no key of ours may stay down.
        for (const std::uint32_t keysym : held) {
            // An ended session has no path in m_session any more, so there is nothing to address a
            // release to. The releases are sent without waiting for answers.
            if (m_state == State::started) {
                m_bus.call(keyCall({keysym, false}), QDBus::NoBlock);
            }
        }
    }
    co_return false;
}

// The argument types have to match the D-Bus signature exactly, hence the casts: a signed keysym
// and an unsigned state. Keysym 65 pressed goes out as 65 and 1, released as 65 and 0.
QDBusMessage RemoteDesktopSession::keyCall(const Key& key) const {
    QDBusMessage notify = call(QStringLiteral("NotifyKeyboardKeysym"));
    notify << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariantMap{} << static_cast<int>(key.keysym)
           << static_cast<uint>(key.pressed ? 1 : 0);
    return notify;
}

// Unlike end(), emits no ended(), but still wakes callers waiting in start(), who then get false.
// Closing an idle session makes it ended as well, so only askAgain() can open one afterwards.
void RemoteDesktopSession::close() {
    closeSessionObject();
    if (m_state != State::ended) {
        const bool wasStarting = m_state == State::starting;
        m_state = State::ended;
        if (wasStarting) {
            Q_EMIT settled();
        }
    }
}

// The one way out of ended, because start() opens a session only from idle. It returns without
// waiting for the portal; the outcome arrives by signal.
void RemoteDesktopSession::askAgain() {
    if (m_state != State::ended) {
        return;
    }
    qCInfo(lcRemoteDesktop) << "asking the desktop again for a remote keyboard";
    open();
}

void RemoteDesktopSession::closeSessionObject() {
    if (m_session.isEmpty()) {
        return;
    }
    // Unsubscribed before Close is sent, so that our own closing does not come back as onClosed().
    // This needs m_session, which is therefore cleared last; the empty path turns a second call
    // into a no-op.
    watchSession(false);
    m_bus.call(
        QDBusMessage::createMethodCall(PortalRequest::kService, m_session, kPortalSessionInterface, QStringLiteral("Close")),
        QDBus::NoBlock);
    m_session.clear();
}

void RemoteDesktopSession::onClosed() {
    if (m_state == State::starting) {
        // A refusal closes the session before Start's answer arrives, which says why.
        m_closedWhileStarting = true;
        return;
    }
    end(QStringLiteral("the desktop ended the remote session"));
}

// Both calls must name the same service, path, interface, signal and slot, or the disconnect finds
// no match. Call it only while m_session holds the path.
void RemoteDesktopSession::watchSession(bool on) {
    if (on) {
        m_bus.connect(PortalRequest::kService, m_session, kPortalSessionInterface, QStringLiteral("Closed"), this,
                      SLOT(onClosed()));
    } else {
        m_bus.disconnect(PortalRequest::kService, m_session, kPortalSessionInterface, QStringLiteral("Closed"), this,
                         SLOT(onClosed()));
    }
}

void RemoteDesktopSession::end(const QString& reason) {
    // Several causes can report the same end, such as Closed and then the service's departure;
    // only the first is logged and signalled.
    if (m_state == State::ended) {
        return;
    }
    // Read before the state changes: settled() is due only if a start was pending. It follows
    // ended(), so the reason is out before the waiting callers resume.
    const bool wasStarting = m_state == State::starting;
    closeSessionObject();  // a refused session's object may still be open at the portal
    m_state = State::ended;
    qCWarning(lcRemoteDesktop).noquote() << "typing through the desktop's portal stopped:" << reason
                                         << "- dictations are left on the clipboard";
    Q_EMIT ended(reason);
    if (wasStarting) {
        Q_EMIT settled();
    }
}
