#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Whether our login session is locked, from logind's LockedHint on the session object (screen lockers
// set it). Global key events still arrive while a locker covers the screen, so the triggers ask here
// first. Without logind (no system bus, no session) the session counts as never locked.
class SessionLockWatch : public QObject {
    Q_OBJECT

public:
    // The bus is a parameter so that tests can use a private one. The session is looked up in the
    // background: until logind has answered, the session counts as unlocked.
    explicit SessionLockWatch(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    static SessionLockWatch& shared();

    bool isLocked() const { return m_locked; }
    // Whether a session was found and its lock state is followed.
    bool isWatching() const { return !m_sessionPath.isEmpty(); }

Q_SIGNALS:
    void lockedChanged(bool locked);

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void findSession();
    void findSessionById();
    void watchSession(const QString& path);
    void readLockedHint();
    void setLocked(bool locked);

    QDBusConnection m_bus;
    QString m_sessionPath;
    bool m_locked = false;
};
