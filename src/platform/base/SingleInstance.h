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

    // Set in a copy started to follow this one (after a crash, an update) to this process's id: the new
    // copy waits for this one to be gone before it claims, instead of mistaking it for a running copy.
    static constexpr const char* kRelaunchedAfterVariable = "QUELVOX_RELAUNCHED_AFTER_PID";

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

    // Starts `program` detached, without arguments and without a shell, in this process's environment
    // plus the marker above. False when it could not be started.
    static bool startSuccessor(const QString& program);

Q_SIGNALS:
    void activationRequested();

private:
    bool askPrimaryToActivate();
    void acceptConnection();

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};
