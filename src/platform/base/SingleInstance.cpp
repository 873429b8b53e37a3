#include "platform/base/SingleInstance.h"

#include "platform/base/InstanceSocket.h"
#include "platform/base/Logging.h"
#include "platform/base/PrivateRuntimeFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

QUELVOX_LOGGING_CATEGORY(lcSingleInstance, "SingleInstance")

namespace {
constexpr int kReplyTimeoutMs = 2000;    // a live primary's event loop may be busy for a moment
constexpr int kLockWaitMs = 3000;        // another copy's claim: its request and the wait for the answer
constexpr int kRequestTimeoutMs = 2000;  // a client that says nothing is dropped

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

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    const PrivateRuntimeFolder::Location folder = PrivateRuntimeFolder::locate();
    if (!folder.isUsable()) {
        m_blockedReason = QString::fromStdString(folder.problem) +
                          QStringLiteral(
                              " Quelvox needs a folder that only you can open to make sure it runs only "
                              "once. Remove that folder, or have it removed, then start Quelvox again.");
        return;
    }
    m_socketPath = QFile::decodeName(QByteArray::fromStdString(folder.path + '/' + InstanceSocket::kSocketName));
    m_lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent),
      m_socketPath(std::move(socketPath)),
      m_lock(std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"))) {}

SingleInstance::~SingleInstance() {
    if (m_server) {
        m_server->close();
    }
}

QString SingleInstance::defaultSocketPath() {
    return QFile::decodeName(QByteArray::fromStdString(InstanceSocket::defaultPath()));
}

SingleInstance::Role SingleInstance::claim(Greeting greeting) {
    if (!m_lock) {
        qCCritical(lcSingleInstance).noquote() << "no private folder for the single instance:" << m_blockedReason;
        return Role::blocked;
    }
    // A copy that does not know the quiet greeting refuses it, yet it runs all the same.
    const auto isRunning = [greeting](Delivery delivery) {
        return delivery == Delivery::delivered || (greeting == Greeting::quiet && delivery == Delivery::refused);
    };
    // The lock makes "nobody answers, so I listen" one step, so two copies started together cannot
    // both become primary.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(kLockWaitMs)) {
        qCWarning(lcSingleInstance) << "instance lock busy; asking the running copy";
        return isRunning(greetPrimary(greeting)) ? Role::secondary : Role::primary;
    }
    const Delivery answer = greetPrimary(greeting);
    if (isRunning(answer)) {
        m_lock->unlock();
        return Role::secondary;
    }
    switch (answer) {
    case Delivery::untrusted:
        // Not our copy, whatever it answers: it is not asked anything, and not listened beside.
        qCWarning(lcSingleInstance) << "the instance socket is another user's; it is not believed";
        if (!clearForeignSocket()) {
            m_lock->unlock();
            return Role::blocked;
        }
        break;
    case Delivery::delivered:  // handled above
    case Delivery::notRunning:
    case Delivery::refused:
        break;
    }
    QLocalServer::removeServer(m_socketPath);  // a socket left by a copy that died
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcSingleInstance) << "cannot listen for other copies:" << m_server->errorString();
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    // From here on the listening socket itself tells later copies that we run.
    m_lock->unlock();
    return Role::primary;
}

bool SingleInstance::clearForeignSocket() {
    const QByteArray path = QFile::encodeName(m_socketPath);
    if (::unlink(path.constData()) == 0 || errno == ENOENT) {
        return true;
    }
    const int error = errno;
    m_blockedReason = QStringLiteral(
                          "Something of another user’s stands at %1, where Quelvox listens for its other "
                          "copies, and Quelvox cannot remove it (%2). Remove it, or have it removed, then "
                          "start Quelvox again.")
                          .arg(m_socketPath, QString::fromLocal8Bit(std::strerror(error)));
    qCCritical(lcSingleInstance).noquote() << "cannot clear the instance socket:" << std::strerror(error);
    return false;
}

SingleInstance::Delivery SingleInstance::askPrimaryToActivate() {
    return sendCommand(activationRequest().chopped(1), m_socketPath);
}

SingleInstance::Delivery SingleInstance::greetPrimary(Greeting greeting) {
    return greeting == Greeting::quiet ? sendCommand(presenceRequest().chopped(1), m_socketPath)
                                       : askPrimaryToActivate();
}

SingleInstance::Delivery SingleInstance::sendCommand(const QByteArray& line, const QString& socketPath) {
    return InstanceSocket::send(QFile::encodeName(socketPath).toStdString(),
                                std::string_view(line.constData(), static_cast<std::size_t>(line.size())),
                                std::chrono::milliseconds(kReplyTimeoutMs));
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!InstanceSocket::peerIsThisUser(static_cast<int>(socket->socketDescriptor()))) {
            qCWarning(lcSingleInstance) << "refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(kRequestTimeoutMs, socket, [guard] {
            if (guard) {
                qCWarning(lcSingleInstance) << "dropped a connection that sent no whole line";
                guard->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { takeRequest(socket); });
    }
}

void SingleInstance::takeRequest(QLocalSocket* socket) {
    const QByteArray pending = socket->peek(kMaxRequestBytes);
    const qsizetype end = pending.indexOf('\n');
    if (end < 0) {
        if (pending.size() < kMaxRequestBytes) {
            return;  // wait for the rest of the line
        }
        qCWarning(lcSingleInstance) << "refused a request longer than" << kMaxRequestBytes << "bytes";
        socket->abort();
        return;
    }
    const QByteArray request = socket->readAll();
    const QByteArray line = request.left(end);
    // Exactly one line: whatever follows it is not ours to guess at.
    const bool oneLine = request.size() == end + 1;
    std::function<void()> action;
    if (oneLine && request == activationRequest()) {
        action = [this] { Q_EMIT activationRequested(); };
    } else if (oneLine && request == presenceRequest()) {
        action = [] {};  // a copy started at login steps aside: nothing to show
    } else if (oneLine && m_commandHandler) {
        action = m_commandHandler(line);
    }
    if (!action) {
        // The line itself is not logged: it may be anything a stranger typed.
        qCWarning(lcSingleInstance) << "refused an unknown request of" << request.size() << "bytes";
        socket->abort();
        return;
    }
    // The sender hears back first: what the command sets off may keep this thread busy for a while.
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    action();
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
