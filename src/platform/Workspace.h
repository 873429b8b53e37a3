#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The desktop session around the app: when the machine wakes from sleep (logind's PrepareForSleep(false)
// on the system bus; the bus is a parameter so tests can use a private one), when this login session
// becomes the active one again (logind's Active property, e.g. after a switch of user) and when the
// user switches virtual desktops (X11 only).
class Workspace : public QObject {
    Q_OBJECT

public:
    explicit Workspace(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    static Workspace& shared();

    // Whether the bus connection and the subscription are in place.
    bool isWatchingSleep() const { return m_watching; }

Q_SIGNALS:
    void didWake();
    void sessionDidBecomeActive();
    void activeSpaceDidChange();

private Q_SLOTS:
    void onPrepareForSleep(bool goingToSleep);
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&);

private:
    void watchSession(QDBusConnection bus);

    bool m_watching = false;
};
