#include "platform/base/SingleInstance.h"

#include "platform/base/Logging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

QUELVOX_LOGGING_CATEGORY(lcSingleInstance, "SingleInstance")

namespace {
constexpr int kConnectTimeoutMs = 1000;  // a live primary answers in milliseconds
constexpr int kReplyTimeoutMs = 2000;    // its event loop may be busy for a moment
constexpr int kRequestTimeoutMs = 2000;  // a client that says nothing is dropped
constexpr qint64 kMaxRequestBytes = 64;

bool peerIsSameUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == ::getuid();
}

// A zombie still answers kill(pid, 0); only its state tells it has ended.
bool processIsGone(qint64 pid) {
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        return true;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}
}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath)), m_lock(m_socketPath + QStringLiteral(".lock")) {}

SingleInstance::~SingleInstance() {
    if (m_server) {
        m_server->close();
    }
}

QString SingleInstance::defaultSocketPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder + QStringLiteral("/com.quelvox.app.instance");
}

SingleInstance::Role SingleInstance::claim() {
    // The lock makes "nobody answers, so I listen" one step, so two copies started together cannot
    // both become primary.
    m_lock.setStaleLockTime(0);
    if (!m_lock.tryLock(kConnectTimeoutMs + kReplyTimeoutMs)) {
        qCWarning(lcSingleInstance) << "instance lock busy; asking the running copy";
        return askPrimaryToActivate() ? Role::secondary : Role::primary;
    }
    if (askPrimaryToActivate()) {
        m_lock.unlock();
        return Role::secondary;
    }
    QLocalServer::removeServer(m_socketPath);  // a socket left by a copy that died
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcSingleInstance) << "cannot listen for other copies:" << m_server->errorString();
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    // From here on the listening socket itself tells later copies that we run.
    m_lock.unlock();
    return Role::primary;
}

bool SingleInstance::askPrimaryToActivate() {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        return false;
    }
    socket.write(activationRequest());
    socket.flush();
    // The primary answers "ok" once it has taken the request; silence means it is not really alive.
    const bool answered = socket.waitForReadyRead(kReplyTimeoutMs) && socket.readAll().startsWith("ok");
    socket.disconnectFromServer();
    return answered;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            qCWarning(lcSingleInstance) << "refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(kRequestTimeoutMs, socket, [guard] {
            if (guard) {
                guard->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < activationRequest().size() && socket->bytesAvailable() < kMaxRequestBytes) {
                return;  // wait for the whole line
            }
            const QByteArray request = socket->read(kMaxRequestBytes);
            if (request == activationRequest()) {
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
                Q_EMIT activationRequested();
            } else {
                qCWarning(lcSingleInstance) << "ignored an unknown request of" << request.size() << "bytes";
                socket->abort();
            }
        });
    }
}

bool SingleInstance::waitForProcessExit(qint64 pid, int timeoutMs) {
    if (pid <= 0 || pid == ::getpid()) {
        return true;
    }
    QElapsedTimer timer;
    timer.start();
    while (!processIsGone(pid)) {
        if (timer.elapsed() >= timeoutMs) {
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}
