/*
 * Asks sway for its focused window and has it run commands, speaking the i3 IPC protocol over a
 * Unix socket. Each request() opens a connection of its own, sends one framed message and reads
 * one framed reply. focusedWindow() searches the reply for the focused node of the layout tree,
 * while run(), which focus() uses too, reads command outcomes from it. No connection outlives its
 * call, so calls depend on no order, and failures come back as SwayIpc::Error.
 */
#include "platform/desktop/sway/SwayIpc.h"

#include "platform/base/DescriptorWait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Spelled as single characters so that no terminating zero is counted: 6 bytes here, and 6 + 2 * 4
// = 14 for the whole header.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeaderBytes = sizeof kMagic + 2 * sizeof(quint32);

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // A copy would close the same descriptor a second time, perhaps after the number was given to
    // another file.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

enum class Transfer { done, timedOut, failed };

// The kernel may take only part of the data, so this goes on with the rest. The deadline is a
// fixed point in time, which partial progress does not push back.
Transfer sendAll(int fd, const char* data, std::size_t size, Clock::time_point deadline) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a connection closed by sway into an error here; otherwise SIGPIPE
        // could end the whole program.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= static_cast<std::size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!DescriptorWait::until(fd, POLLOUT, deadline)) {
                return Transfer::timedOut;
            }
        } else {
            return Transfer::failed;
        }
    }
    return Transfer::done;
}

// Reads exactly `size` bytes or reports why not. With a size of 0 it is done at once, which suits
// a reply without payload.
Transfer receiveAll(int fd, char* data, std::size_t size, Clock::time_point deadline) {
    while (size > 0) {
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got > 0) {
            data += got;
            size -= static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!DescriptorWait::until(fd, POLLIN, deadline)) {
                return Transfer::timedOut;
            }
        } else {
            return Transfer::failed;  // closed before the whole message, or an error
        }
    }
    return Transfer::done;
}

// For transfers that did not finish; call it only after ruling out done.
SwayIpc::Error errorOf(Transfer transfer) {
    return transfer == Transfer::timedOut ? SwayIpc::Error::timedOut : SwayIpc::Error::unreachable;
}

// Whether `node` is a window (a view), not a container, workspace or output.
bool isWindow(const QJsonObject& node) {
    // Layout containers share the type "con" with windows, so only the pid tells them apart.
    const QString type = node.value(QStringLiteral("type")).toString();
    return (type == QLatin1String("con") || type == QLatin1String("floating_con")) &&
           node.contains(QStringLiteral("pid"));
}

// The node that has the focus itself (its parents only lead to it).
std::optional<QJsonObject> findFocused(const QJsonObject& node) {
    if (node.value(QStringLiteral("focused")).toBool()) {
        return node;
    }
    // Floating windows are kept in a list of their own; a search of "nodes" alone would miss them.
    for (const char* children : {"nodes", "floating_nodes"}) {
        const QJsonArray list = node.value(QString::fromLatin1(children)).toArray();
        for (const QJsonValue child : list) {
            if (std::optional<QJsonObject> found = findFocused(child.toObject())) {
                return found;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

SwayIpc::SwayIpc(QString socketPath, std::chrono::milliseconds timeout)
    : m_socketPath(std::move(socketPath)), m_timeout(timeout) {}

QString SwayIpc::sessionSocket() {
    return qEnvironmentVariable("SWAYSOCK");
}

Result<QByteArray, SwayIpc::Error> SwayIpc::request(Type type, const QByteArray& payload) const {
    const QByteArray path = QFile::encodeName(m_socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty()) {
        return Error::noSocket;
    }
    // The path needs room for its terminating zero, which the zeroed address already supplies.
    // With Linux's 108 bytes, 107 characters fit and 108 do not.
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) {
        return Error::unreachable;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A local socket connects at once or not at all; only the exchange after it may stall.
    if (socket.fd() < 0 || ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return Error::unreachable;
    }
    ::fcntl(socket.fd(), F_SETFL, ::fcntl(socket.fd(), F_GETFL) | O_NONBLOCK);
    // One deadline covers the sending and both reads, so m_timeout limits the exchange as a whole
    // and not each step.
    const Clock::time_point deadline = Clock::now() + m_timeout;

    QByteArray message(kMagic, sizeof kMagic);
    // Payload length and then type, in the machine's own byte order. "[con_id=7] focus" has 16
    // bytes, which makes a message of 14 + 16 = 30.
    const quint32 header[] = {static_cast<quint32>(payload.size()), static_cast<quint32>(type)};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message.append(payload);
    if (const Transfer sent =
            sendAll(socket.fd(), message.constData(), static_cast<std::size_t>(message.size()), deadline);
        sent != Transfer::done) {
        return errorOf(sent);
    }

    char head[kHeaderBytes];
    if (const Transfer got = receiveAll(socket.fd(), head, sizeof head, deadline); got != Transfer::done) {
        return errorOf(got);
    }
    quint32 length = 0;
    quint32 replyType = 0;
    // Copied out because the numbers start at byte 6, where a quint32 may not be aligned.
    std::memcpy(&length, head + sizeof kMagic, sizeof length);
    std::memcpy(&replyType, head + sizeof kMagic + sizeof length, sizeof replyType);
    // The length is checked before the buffer is allocated, so a garbled header cannot ask for an
    // enormous one.
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0 || replyType != static_cast<quint32>(type) ||
        length > kMaxReplyBytes) {
        return Error::malformed;
    }
    QByteArray reply(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (const Transfer got = receiveAll(socket.fd(), reply.data(), length, deadline); got != Transfer::done) {
        return errorOf(got);
    }
    return reply;
}

// An empty optional is an answer, not a failure: sway replied, and no window has the focus.
Result<std::optional<SwayWindow>, SwayIpc::Error> SwayIpc::focusedWindow() const {
    const Result<QByteArray, Error> reply = request(Type::getTree, {});
    if (!reply) {
        return reply.error();
    }
    const QJsonDocument tree = QJsonDocument::fromJson(reply.value());
    if (!tree.isObject()) {
        return Error::malformed;
    }
    return focusedWindowIn(tree.object());
}

Result<void, SwayIpc::Error> SwayIpc::focus(qint64 id) const {
    return run(QStringLiteral("[con_id=%1] focus").arg(id));
}

Result<void, SwayIpc::Error> SwayIpc::run(const QString& commands) const {
    const Result<QByteArray, Error> reply = request(Type::runCommand, commands.toUtf8());
    if (!reply) {
        return reply.error();
    }
    // One outcome per command: [{"success": true}].
    const QJsonArray outcomes = QJsonDocument::fromJson(reply.value()).array();
    // Text that is not a JSON array ends up here too, as it parses to an empty one.
    if (outcomes.isEmpty()) {
        return Error::malformed;
    }
    // One failed command makes the whole call refused, even if others in the same string took
    // effect.
    for (const QJsonValue outcome : outcomes) {
        if (!outcome.toObject().value(QStringLiteral("success")).toBool()) {
            return Error::refused;
        }
    }
    return {};
}

std::optional<SwayWindow> SwayIpc::focusedWindowIn(const QJsonObject& tree) {
    const std::optional<QJsonObject> focused = findFocused(tree);
    // On an empty workspace the focused node is the workspace itself, which is no window.
    if (!focused || !isWindow(*focused)) {
        return std::nullopt;
    }
    // Fields that are missing or null read as 0 or as empty strings, so a native Wayland window
    // gets an x11Window of 0.
    SwayWindow window;
    window.id = focused->value(QStringLiteral("id")).toInteger();
    window.pid = focused->value(QStringLiteral("pid")).toInteger();
    window.appId = focused->value(QStringLiteral("app_id")).toString();
    window.x11Window = static_cast<quint64>(focused->value(QStringLiteral("window")).toInteger());
    const QJsonObject properties = focused->value(QStringLiteral("window_properties")).toObject();
    window.windowClass = properties.value(QStringLiteral("class")).toString();
    window.windowInstance = properties.value(QStringLiteral("instance")).toString();
    return window;
}

const char* SwayIpc::describe(Error error) {
    // Without a default case, compilers can warn when a new error has no text.
    switch (error) {
    case Error::noSocket:
        return "no sway socket";
    case Error::unreachable:
        return "sway's socket does not answer";
    case Error::timedOut:
        return "sway did not answer in time";
    case Error::malformed:
        return "sway's answer could not be read";
    case Error::refused:
        return "sway refused the command";
    }
    return "";
}
