/*
 * Checks SwayIpc at three points: finding the focused window in a layout tree, asking a socket for
 * it, and sending a focus command. The tree test needs no socket, as it parses a JSON text and
 * edits copies of it to move the focus. The other tests start a OneShotServer for each case, whose
 * thread gives one prepared answer to one client, and compare the client's result or error with
 * the expected one.
 */
#include "platform/desktop/sway/SwayIpc.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// What the client makes of a socket that is not a well-behaved sway: nothing listening, silence, a
// reply that is not an IPC message or claims to be huge, a command sway refuses. Each must come back as
// its error within the client's time bound, never as a window or a hang.

namespace {

using namespace std::chrono_literals;

// Builds an IPC frame: six bytes of magic, the payload's length and the type as 32-bit numbers in
// the machine's byte order, then the payload. message(0, "[]") is 6 + 8 + 2 = 16 bytes. The magic
// must have at least six bytes, as exactly six are read.
QByteArray message(quint32 type, const QByteArray& payload, const char* magic = "i3-ipc") {
    QByteArray bytes(magic, 6);
    const quint32 header[] = {static_cast<quint32>(payload.size()), type};
    bytes.append(reinterpret_cast<const char*>(header), sizeof header);
    return bytes + payload;
}

// A socket that accepts one client, reads its request and answers it with `answer` (nothing: silence
// until the client goes), then closes.
class OneShotServer {
public:
    // The socket is bound and listening before the thread starts, so a client may connect as soon
    // as the constructor returns.
    explicit OneShotServer(std::function<QByteArray(const QByteArray& request)> answer)
        : m_path(m_dir.filePath(QStringLiteral("ipc.sock"))) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = m_path.toUtf8();
        // The address was zeroed above, which supplies the null after the copied path.
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 1);
        m_thread = std::thread([this, answer = std::move(answer)] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            // Also the way out when the destructor shuts the socket down before a client has come.
            if (client < 0) {
                return;
            }
            char buffer[4096];
            // A single read counts as the request. If it fails or the client has closed, answer()
            // gets an empty one.
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            const QByteArray reply = answer(QByteArray(buffer, got > 0 ? static_cast<qsizetype>(got) : 0));
            if (!reply.isEmpty()) {
                ::send(client, reply.constData(), static_cast<std::size_t>(reply.size()), MSG_NOSIGNAL);
            } else {
                // A hang-up wakes poll() just as data does. The limit of 10 s keeps the
                // destructor's join from waiting forever on a client that stays.
                pollfd gone{client, POLLIN, 0};  // until the client gives up and closes
                ::poll(&gone, 1, 10000);
            }
            ::close(client);
        });
    }
    ~OneShotServer() {
        ::shutdown(m_fd, SHUT_RDWR);
        // Shutting down first wakes a thread still waiting in accept(). The descriptor is closed
        // only after the join, since the thread uses it until then.
        m_thread.join();
        ::close(m_fd);
    }

    const QString& path() const { return m_path; }

private:
    // Must stay declared before m_path, whose initializer asks it for the path.
    QTemporaryDir m_dir;
    QString m_path;
    int m_fd = -1;
    std::thread m_thread;
};

// Only window 12 has the focus, and it is a floating one, so a search through "nodes" alone would
// miss it. The tests move the focus by replacing pieces of this text, so its spacing must match
// their patterns.
const QByteArray kTree = R"({"id": 1, "type": "root", "focused": false, "nodes": [
  {"id": 3, "type": "output", "nodes": [
    {"id": 4, "type": "workspace", "nodes": [
      {"id": 7, "type": "con", "focused": false, "pid": 100, "app_id": "org.example.Other", "nodes": []},
      {"id": 9, "type": "con", "focused": false, "pid": 101, "app_id": null, "shell": "xwayland",
       "window": 2097153, "window_properties": {"class": "Gimp", "instance": "gimp"}, "nodes": []}
    ], "floating_nodes": [
      {"id": 12, "type": "floating_con", "focused": true, "pid": 102, "app_id": "org.example.Editor", "nodes": []}
    ]}]}]})";

TEST(SwayIpcTest, TheFocusedWindowOfATree) {
    const auto focused = SwayIpc::focusedWindowIn(QJsonDocument::fromJson(kTree).object());
    ASSERT_TRUE(focused.has_value());
    EXPECT_EQ(focused->id, 12);
    EXPECT_EQ(focused->pid, 102);
    EXPECT_EQ(focused->appId, QStringLiteral("org.example.Editor"));
    EXPECT_FALSE(focused->isX11());

    // The X11 window of a tiled XWayland program.
    QByteArray x11 = kTree;
    // The old focus has to go first: replace() changes every match and would clear the new focus
    // too if it ran second.
    x11.replace(R"("focused": true)", R"("focused": false)");
    x11.replace(R"("id": 9, "type": "con", "focused": false)", R"("id": 9, "type": "con", "focused": true)");
    const auto gimp = SwayIpc::focusedWindowIn(QJsonDocument::fromJson(x11).object());
    ASSERT_TRUE(gimp.has_value());
    EXPECT_TRUE(gimp->isX11());
    EXPECT_EQ(gimp->x11Window, 2097153U);
    EXPECT_EQ(gimp->windowClass, QStringLiteral("Gimp"));
    EXPECT_EQ(gimp->windowInstance, QStringLiteral("gimp"));

    // The focus on an empty workspace: no window.
    QByteArray empty = kTree;
    empty.replace(R"("focused": true)", R"("focused": false)");
    // The workspace itself now has the focus, and a workspace must not be returned as a window.
    empty.replace(R"("id": 4, "type": "workspace")", R"("id": 4, "type": "workspace", "focused": true)");
    EXPECT_FALSE(SwayIpc::focusedWindowIn(QJsonDocument::fromJson(empty).object()).has_value());
}

TEST(SwayIpcTest, ASocketThatIsNoSwayGivesItsErrorInTime) {
    // A reply that ends early differs from one that is wrong. The cut tree is a 14-byte header and
    // 26 bytes of payload before the socket closes, hence unreachable. The huge reply has its
    // length bytes, 6 to 9, set to 0x7fffffff (little-endian) and must be rejected for that
    // number, hence malformed.
    const struct {
        const char* name;
        std::function<QByteArray(const QByteArray&)> answer;
        SwayIpc::Error error;
    } cases[] = {
        {"silence", [](const QByteArray&) { return QByteArray(); }, SwayIpc::Error::timedOut},
        {"not an IPC message", [](const QByteArray&) { return message(4, "{}", "HTTP/1"); }, SwayIpc::Error::malformed},
        {"an answer to another request", [](const QByteArray&) { return message(0, "[]"); }, SwayIpc::Error::malformed},
        {"more than any tree",
         [](const QByteArray&) { return message(4, QByteArray()).replace(6, 4, "\xff\xff\xff\x7f"); },
         SwayIpc::Error::malformed},
        {"a tree cut short", [](const QByteArray&) { return message(4, kTree).left(40); }, SwayIpc::Error::unreachable},
        {"no JSON", [](const QByteArray&) { return message(4, "not json"); }, SwayIpc::Error::malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneShotServer server(c.answer);
        // Far shorter than the server's 10 s of patience, so in the silent case it is the client
        // that gives up.
        const SwayIpc ipc(server.path(), 200ms);
        const auto focused = ipc.focusedWindow();
        ASSERT_FALSE(focused.ok());
        EXPECT_EQ(focused.error(), c.error) << SwayIpc::describe(focused.error());
    }
    // Having no path is told apart from having one where nothing listens.
    EXPECT_EQ(SwayIpc(QString()).focusedWindow().error(), SwayIpc::Error::noSocket);
    EXPECT_EQ(SwayIpc(QStringLiteral("/nonexistent/sway-ipc.sock")).focusedWindow().error(),
              SwayIpc::Error::unreachable);
}

TEST(SwayIpcTest, AFocusCommandSendsTheWindowAndReadsSwaysVerdict) {
    const struct {
        const char* name;
        QByteArray answer;
        bool ok;
        SwayIpc::Error error;
    } cases[] = {
        {"done", R"([{"success": true}])", true, {}},
        {"no such window", R"([{"success": false, "error": "No matching node."}])", false, SwayIpc::Error::refused},
        {"an empty answer", "[]", false, SwayIpc::Error::malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the server so that it outlives the thread that writes it. It is set
        // before the answer goes out, so it is settled once focus() has read its reply.
        std::atomic<bool> asked{false};
        OneShotServer server([&](const QByteArray& request) {
            // Compares the whole frame, header included: type 0 and a length of 17.
            asked = request == message(0, "[con_id=42] focus");
            return message(0, c.answer);
        });
        const auto focused = SwayIpc(server.path()).focus(42);
        EXPECT_TRUE(asked);
        EXPECT_EQ(focused.ok(), c.ok);
        // A result that should have failed but did not is already reported above, and has no error
        // to read.
        if (!c.ok && !focused.ok()) {
            EXPECT_EQ(focused.error(), c.error);
        }
    }
}

}  // namespace
