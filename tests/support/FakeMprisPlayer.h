#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// A media player on the test session's bus, as MPRIS clients see one: it owns
// "org.mpris.MediaPlayer2.<identity>", serves PlaybackStatus, Play and Pause, and announces status
// changes with PropertiesChanged. It runs on a connection of its own, so that to the code under test it
// is another program; it counts the commands it receives.
class FakeMprisPlayer : public QObject {
    Q_OBJECT

public:
    explicit FakeMprisPlayer(const QString& identity, const QString& status = QStringLiteral("Stopped"));
    ~FakeMprisPlayer() override;

    bool isOnBus() const { return m_onBus; }
    QString busName() const { return m_busName; }
    QString playbackStatus() const { return m_status; }
    int playCount() const { return m_playCount; }
    int pauseCount() const { return m_pauseCount; }

    // What the user does in the player itself: no command involved.
    void setPlaybackStatus(const QString& status);
    // Gives up the name before returning, as a quitting player does; its departure is announced later.
    void quit();

    // Returns once every message `client` sent to this player before the call has been handled, so a
    // test can tell that a command did not come rather than that it has not come yet.
    bool drainMessagesFrom(const QDBusConnection& client);

    // Called by the adaptor.
    void receivePlay();
    void receivePause();

private:
    QString m_connectionName;
    QDBusConnection m_connection;
    QString m_busName;
    QString m_status;
    bool m_onBus = false;
    int m_playCount = 0;
    int m_pauseCount = 0;
};
