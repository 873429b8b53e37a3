#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QUrl>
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

    // Shows the file selected in the user's file manager (org.freedesktop.FileManager1.ShowItems on the
    // session bus); when no file manager answers there, opens the file's folder instead. Returns at once.
    static void revealFile(const QString& path, QDBusConnection sessionBus = QDBusConnection::sessionBus());
    // Opens the address with the desktop's handler for its scheme (the default browser for https).
    // False when the address is invalid or nothing could open it.
    static bool openUrl(const QUrl& url);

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
