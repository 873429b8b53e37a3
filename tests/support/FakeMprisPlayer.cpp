/*
 * Puts a pretend media player on the session bus, on a connection of its own. Play and pause
 * requests are counted and change the status, which is announced by a PropertiesChanged signal. A
 * test can take the player off the bus with quit(), or use drainMessagesFrom() to wait until a
 * client's earlier messages have been handled.
 */
#include "support/FakeMprisPlayer.h"

#include "support/FakeMprisPlayerAdaptor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QVariantMap>

#include <atomic>

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

QString nextConnectionName(const QString& identity) {
    // Qt hands back the existing connection when a name is reused, so the counter keeps players of
    // one identity apart: the first two could end in -1 and -2.
    static std::atomic<int> counter{0};
    return QStringLiteral("fake-mpris-%1-%2").arg(identity).arg(++counter);
}

}  // namespace

FakeMprisPlayer::FakeMprisPlayer(const QString& identity, const QString& status)
    : m_connectionName(nextConnectionName(identity)),
      m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)),
      m_busName(QStringLiteral("org.mpris.MediaPlayer2.") + identity),
      m_status(status) {
    new FakeMprisPlayerAdaptor(this);
    // The name is taken last, once the object can answer; a failure at any step leaves m_onBus
    // false.
    m_onBus = m_connection.isConnected() && m_connection.registerObject(kPath, this) &&
              m_connection.registerService(m_busName);
}

FakeMprisPlayer::~FakeMprisPlayer() {
    quit();
}

void FakeMprisPlayer::setPlaybackStatus(const QString& status) {
    m_status = status;
    QDBusMessage changed = QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"));
    changed << kInterface << QVariantMap{{QStringLiteral("PlaybackStatus"), status}} << QStringList();
    m_connection.send(changed);
}

void FakeMprisPlayer::quit() {
    // The destructor calls this too, so after an explicit quit() the second call does nothing.
    if (!m_onBus) {
        return;
    }
    m_onBus = false;
    // Blocking without running the event loop: the app's view of the bus must not move on meanwhile.
    QDBusMessage release =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
    release << m_busName;
    m_connection.call(release, QDBus::Block);
    m_connection.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakeMprisPlayer::drainMessagesFrom(const QDBusConnection& client) {
    if (!m_onBus) {
        return false;
    }
    // The bus keeps one sender's messages in order and the player handles them in order, so the answer
    // comes after everything the client sent before it has been handled.
    QDBusMessage probe = QDBusMessage::createMethodCall(
        m_connection.baseService(), kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    probe << kInterface << QStringLiteral("PlaybackStatus");
    // Sent without blocking because the player answers from this process's event loop, which the
    // loop below keeps turning.
    const QDBusPendingCall call = client.asyncCall(probe);
    const QDeadlineTimer deadline(5000);
    while (!call.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // False when the five seconds run out or the reply is an error, so the caller knows the queue
    // was not confirmed as drained.
    return call.isFinished() && !call.isError();
}

void FakeMprisPlayer::receivePlay() {
    // Counted before the status signal goes out.
    ++m_playCount;
    setPlaybackStatus(QStringLiteral("Playing"));
}

void FakeMprisPlayer::receivePause() {
    ++m_pauseCount;
    setPlaybackStatus(QStringLiteral("Paused"));
}
