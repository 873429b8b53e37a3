#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>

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
    // Opens the address with the desktop's handler for its scheme (the default browser for https, the
    // mail program for mailto) and returns at once. xdg-open, where there is one, is run and its answer
    // awaited: it fails at once when no handler takes the address. Without it, Qt looks for a browser
    // itself. When nothing opened the address (not a valid one, no handler found, the handler refused
    // it), `notOpened` runs once on the main thread, at once or later. The log names only the scheme: an
    // address can carry the user's own words (the body of a mail).
    static void openUrl(const QUrl& url, std::function<void()> notOpened = {});
    // Takes the desktop's place while set, for tests that must start no browser: an address it takes
    // (true) goes no further. Empty: the desktop again.
    static void replaceOpener(std::function<bool(const QUrl&)> opener);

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
