#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One Quelvox per user session. The first copy listens on a local socket in the per-user runtime
// folder; a later copy asks it to activate its window and steps aside. The socket answers one
// request only, from the same user, and ignores anything else.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role { primary, secondary };

    // `socketPath` is a full path, by default in $XDG_RUNTIME_DIR.
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();
    static QByteArray activationRequest() { return QByteArrayLiteral("activate\n"); }

    // Becomes the primary copy, or asks the primary to activate and reports `secondary`.
    Role claim();

    // Waits, up to `timeoutMs`, until the process `pid` has ended: a copy relaunched after a crash must
    // not mistake the dying process for a running one.
    static bool waitForProcessExit(qint64 pid, int timeoutMs);

Q_SIGNALS:
    void activationRequested();

private:
    bool askPrimaryToActivate();
    void acceptConnection();

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};
