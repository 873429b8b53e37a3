#pragma once

#include "platform/base/InstanceSocket.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One Quelvox per user session. The first copy listens on a local socket in the user's private runtime
// folder (PrivateRuntimeFolder); a later copy asks it to activate its window and steps aside. Other
// programs of the same user may hand the running copy a command the same way ("quelvox --dictate
// press" from a key binding of the desktop). Each connection carries one short line from the same user;
// anything else is refused. Both ends believe only the same user: a socket or a listener of anyone
// else's is never taken for a running copy, and when one stands in the way that cannot be cleared, the
// start is blocked with the reason.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        primary,
        secondary,
        blocked,  // no safe place to listen, or another user's socket there: blockedReason() says which
    };
    using Delivery = InstanceSocket::Delivery;
    // What a later copy says to the running one: show your window, or only "I am here" (a start at
    // login, which must not bring a window up in front of the user).
    enum class Greeting { activate, quiet };
    // Reads a command line (without its line feed) and returns what to do once the sender has its
    // answer; nothing for a line that is no command it knows.
    using CommandHandler = std::function<std::function<void()>(const QByteArray& line)>;

    // The longest line a connection may carry, line feed included.
    static constexpr qint64 kMaxRequestBytes = 64;

    // The socket in this user's private runtime folder.
    explicit SingleInstance(QObject* parent = nullptr);
    // `socketPath` is a full path, taken as it is.
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Empty when this user has no private runtime folder.
    static QString defaultSocketPath();
    static QByteArray activationRequest() { return QByteArrayLiteral("activate\n"); }
    static QByteArray presenceRequest() { return QByteArrayLiteral("present\n"); }

    // Becomes the primary copy, or greets the primary and reports `secondary`, or says why neither can be
    // done safely.
    Role claim(Greeting greeting = Greeting::activate);
    // Why the claim was blocked, in words for the user; empty otherwise.
    const QString& blockedReason() const { return m_blockedReason; }

    // Lines other than the activation request go to `handler`; without one they are refused.
    void setCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }

    // Hands `line` (no line feed) to the copy listening on `socketPath` and waits for its answer.
    static Delivery sendCommand(const QByteArray& line, const QString& socketPath = defaultSocketPath());

    // Waits, up to `timeoutMs`, until the process `pid` has ended: a copy relaunched after a crash must
    // not mistake the dying process for a running one.
    static bool waitForProcessExit(qint64 pid, int timeoutMs);

Q_SIGNALS:
    void activationRequested();

private:
    Delivery askPrimaryToActivate();
    Delivery greetPrimary(Greeting greeting);
    // Clears a socket of another user's from our path; false with blockedReason() set when it cannot.
    bool clearForeignSocket();
    void acceptConnection();
    // What to do with a connection's bytes so far: wait, or answer and close it.
    void takeRequest(QLocalSocket* socket);

    QString m_socketPath;
    QString m_blockedReason;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    CommandHandler m_commandHandler;
};
