#pragma once

#include <QDBusConnection>
#include <QObject>

// The desktop session around the app. For now: when the machine wakes from sleep, taken from logind's
// PrepareForSleep(false) on the system bus (the bus is a parameter so tests can use a private one).
class Workspace : public QObject {
    Q_OBJECT

public:
    explicit Workspace(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    static Workspace& shared();

    // Whether the bus connection and the subscription are in place.
    bool isWatchingSleep() const { return m_watching; }

Q_SIGNALS:
    void didWake();

private Q_SLOTS:
    void onPrepareForSleep(bool goingToSleep);

private:
    bool m_watching = false;
};
