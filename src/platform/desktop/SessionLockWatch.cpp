/*
 * Follows the LockedHint of one logind session over D-Bus and keeps it as a bool with a change
 * signal. The constructor starts a chain of asynchronous calls: the session is asked for by
 * process id, then by XDG_SESSION_ID if that gives none, then its property changes are subscribed
 * to and the hint is read once. Each step starts from the reply to the one before, so the
 * constructor does not wait for logind. The first read and later changes both end in setLocked,
 * which alone writes m_locked. When no session is found or the subscription fails, the chain stops
 * and the state stays unlocked.
 */
#include "platform/desktop/SessionLockWatch.h"

#include "platform/base/Logging.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <functional>

#include <unistd.h>

QUELVOX_LOGGING_CATEGORY(lcSessionLockWatch, "SessionLockWatch")

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kLockedHint = QStringLiteral("LockedHint");
// logind answers at once; a bus that does not must not hold up the start.
constexpr int kCallTimeoutMs = 1000;

}  // namespace

SessionLockWatch::SessionLockWatch(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {
    // Nothing is looked up without a bus, so m_sessionPath stays empty and isWatching() stays
    // false.
    if (!m_bus.isConnected()) {
        qCInfo(lcSessionLockWatch) << "no system bus: a locked screen goes unnoticed";
        return;
    }
    findSession();
}

SessionLockWatch& SessionLockWatch::shared() {
    // Created on the first call and owned by the application object, which must exist by then and
    // deletes the watch with itself; the reference must not be used after that.
    static SessionLockWatch* instance = [] {
        auto* watch = new SessionLockWatch();
        watch->setParent(QCoreApplication::instance());
        return watch;
    }();
    return *instance;
}

namespace {

// Calls `method` of logind's manager and hands the session path of its answer to `then`, or an empty
// path when there is none.
void askForSession(QDBusConnection& bus, QObject* context, const QString& method, const QVariant& argument,
                   std::function<void(const QString&)> then) {
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kManagerInterface, method);
    call << argument;
    // The context is both the watcher's parent and the connection's receiver: when it is
    // destroyed, a late reply is dropped, so a `this` captured in `then` is alive whenever `then`
    // runs.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [then = std::move(then)](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                         finished->deleteLater();
                         // An error, a timeout and a reply of another type all make the reply
                         // invalid, so callers have only the empty path to test.
                         then(reply.isValid() ? reply.value().path() : QString());
                     });
}

}  // namespace

void SessionLockWatch::findSession() {
    // logind declares this argument as an unsigned 32-bit integer; pid_t is signed and would be
    // marshalled as another D-Bus type, which does not match the method's signature.
    askForSession(m_bus, this, QStringLiteral("GetSessionByPID"), QVariant::fromValue(static_cast<uint>(::getpid())),
                  [this](const QString& path) {
                      if (path.isEmpty()) {
                          findSessionById();
                      } else {
                          watchSession(path);
                      }
                  });
}

// A process started outside the session (a user service) finds it by the session's id.
void SessionLockWatch::findSessionById() {
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (id.isEmpty()) {
        qCInfo(lcSessionLockWatch) << "no logind session found: a locked screen goes unnoticed";
        return;
    }
    askForSession(m_bus, this, QStringLiteral("GetSession"), id, [this](const QString& path) {
        if (path.isEmpty()) {
            qCInfo(lcSessionLockWatch) << "no logind session found: a locked screen goes unnoticed";
        } else {
            watchSession(path);
        }
    });
}

void SessionLockWatch::watchSession(const QString& path) {
    // Subscribing comes before the first read: a change between the two then arrives as a signal,
    // where the reverse order would lose it. The path is stored only once the subscription stands,
    // because isWatching() is derived from it. The SLOT text is matched at run time, so it must
    // follow the slot's parameter types.
    if (!m_bus.connect(kLogindService, path, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                       SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)))) {
        qCInfo(lcSessionLockWatch) << "cannot follow the session's lock state";
        return;
    }
    m_sessionPath = path;
    readLockedHint();
}

void SessionLockWatch::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                           const QStringList& invalidated) {
    if (interface != kSessionInterface) {
        return;
    }
    // PropertiesChanged may carry the new value or only name the property as invalidated; in the
    // second case the value has to be fetched.
    if (const auto found = changed.constFind(kLockedHint); found != changed.constEnd()) {
        setLocked(found->toBool());
    } else if (invalidated.contains(kLockedHint)) {
        readLockedHint();
    }
}

void SessionLockWatch::readLockedHint() {
    QDBusMessage get =
        QDBusMessage::createMethodCall(kLogindService, m_sessionPath, kPropertiesInterface, QStringLiteral("Get"));
    get << kSessionInterface << kLockedHint;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // A failed read leaves the last known state in place.
        if (reply.isValid()) {
            setLocked(reply.value().variant().toBool());
        }
        call->deleteLater();
    });
}

void SessionLockWatch::setLocked(bool locked) {
    // The first read and a signal can both report the same state: two reports of true emit
    // lockedChanged(true) once. The member is written before the signal goes out, so a slot that
    // calls isLocked() sees the new value.
    if (m_locked == locked) {
        return;
    }
    m_locked = locked;
    qCInfo(lcSessionLockWatch) << (locked ? "the session is locked: triggers are off" : "the session is unlocked");
    Q_EMIT lockedChanged(locked);
}
