#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class UserDefaults;

// A session of the desktop's RemoteDesktop portal with a keyboard only (GNOME, KDE Plasma): the desktop
// asks the user when it starts, and from then on takes keys as keysyms until either side closes it.
// From the portal's version 2 on, the user's answer is kept: the desktop hands out a token with it,
// stored in the settings and shown at the next start, so it does not ask again. Main thread.
//
// A refused or closed session stays so: no dictation asks the user again; only askAgain() does (the user
// asked for it in Quelvox's permissions).
class RemoteDesktopSession : public QObject {
    Q_OBJECT

public:
    static inline const QString kRestoreTokenKey = QStringLiteral("RemoteDesktopRestoreToken");

    struct Key {
        std::uint32_t keysym = 0;
        bool pressed = false;
    };
    enum class State { idle, starting, started, ended };

    // The portal's version when it offers a remote keyboard on `bus`; nothing when it does not or does
    // not answer in time.
    static std::optional<uint> offeredVersion(const QDBusConnection& bus);

    // `settings` keeps the desktop's token; `version`: what offeredVersion() said.
    RemoteDesktopSession(QDBusConnection bus, UserDefaults& settings, uint version, QObject* parent = nullptr);
    ~RemoteDesktopSession() override;

    State state() const { return m_state; }

    // Starts the session unless it ran already (the desktop may show its dialog meanwhile); whether
    // keys can be sent now.
    QCoro::Task<bool> start();
    // Sends the keys in order; false when the portal refused one or the session ended meanwhile, after
    // letting go of every key the batch held down.
    QCoro::Task<bool> send(std::vector<Key> keys);
    // Ends the session; the desktop lets go of whatever our keyboard held.
    void close();
    // After a refusal or an end: a new session, whose start shows the desktop's dialog now. Nothing while
    // a session runs or starts.
    void askAgain();

Q_SIGNALS:
    // Keys can be sent.
    void started();
    // Refused, closed by the desktop, or the portal went away: no more keys until askAgain().
    void ended(const QString& reason);
    // A start finished, whichever way.
    void settled();

private Q_SLOTS:
    void onClosed();

private:
    QCoro::Task<> open();
    void end(const QString& reason);
    void closeSessionObject();
    QDBusMessage keyCall(const Key& key) const;
    void watchSession(bool on);

    QDBusConnection m_bus;
    UserDefaults& m_settings;
    uint m_version = 1;
    State m_state = State::idle;
    QString m_session;
    bool m_closedWhileStarting = false;
};
