#pragma once

#include "platform/base/Result.h"
#include "platform/desktop/sway/SwayWindow.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

class QJsonObject;

// A client of sway's IPC socket (the i3 protocol: "i3-ipc", payload length and type as native 32-bit
// integers, then the JSON payload). Each request opens its own connection and is bounded in time and
// size, so a compositor that hangs or misbehaves costs the caller at most the timeout. Any thread.
class SwayIpc {
public:
    enum class Error {
        noSocket,     // no socket path (not a sway session)
        unreachable,  // nothing accepts on the socket
        timedOut,     // sway did not answer in time
        malformed,    // the answer is no IPC message, too large, or not the JSON expected
        refused,      // sway ran the command and said it failed
    };

    // sway answers from its own event loop within milliseconds; a compositor that is stuck must not
    // hold a dictation for longer than a blink.
    static constexpr std::chrono::milliseconds kTimeout{500};
    // A tree of hundreds of windows is a few hundred kilobytes; an answer past this is not sway's.
    static constexpr quint32 kMaxReplyBytes = 16U * 1024U * 1024U;

    explicit SwayIpc(QString socketPath, std::chrono::milliseconds timeout = kTimeout);

    // The socket sway gives its programs ($SWAYSOCK); empty outside sway.
    static QString sessionSocket();

    const QString& socketPath() const { return m_socketPath; }

    // The window with the keyboard focus; nothing when the focus is on an empty workspace.
    Result<std::optional<SwayWindow>, Error> focusedWindow() const;
    // Gives the window with sway's con_id `id` the focus, switching to its workspace.
    Result<void, Error> focus(qint64 id) const;
    // Runs sway commands ("a; b"), as a binding of the user's configuration would; refused when any fails.
    Result<void, Error> run(const QString& commands) const;

    // The focused window of a GET_TREE answer.
    static std::optional<SwayWindow> focusedWindowIn(const QJsonObject& tree);
    static const char* describe(Error error);

private:
    enum class Type : quint32 { runCommand = 0, getTree = 4 };

    Result<QByteArray, Error> request(Type type, const QByteArray& payload) const;

    QString m_socketPath;
    std::chrono::milliseconds m_timeout;
};
