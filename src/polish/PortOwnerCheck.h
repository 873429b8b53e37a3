#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// Whether a chat server on a loopback port may be trusted with dictated text. Any local user can listen
// on LM Studio's or Ollama's port while the real server is not running and read every dictation sent
// there, so before a chat request the listeners of the port are looked up in the kernel's socket tables
// (/proc/net/tcp and /proc/net/tcp6): each one must belong to this user, to root or to a system account
// (below UID_MIN, where services such as Ollama's run). The judging is pure, over the files' text.
class PortOwnerCheck {
public:
    enum class Verdict {
        trusted,     // every listener is ours, root's or a system account's
        foreign,     // at least one listener belongs to another regular user
        noListener,  // nothing listens there that we can see
    };

    PortOwnerCheck() = delete;

    // The owners of the sockets listening on `port` at an address that a connection to 127.0.0.1 can
    // reach (127.0.0.1, 0.0.0.0, :: and ::ffff:127.0.0.1), from the text of one socket table.
    static QList<quint32> listenerUids(QByteArrayView tableText, quint16 port);
    // UID_MIN of /etc/login.defs; 1000 when the text does not set it.
    static quint32 uidMin(QByteArrayView loginDefsText);
    static Verdict judge(const QList<quint32>& listenerUids, quint32 ourUid, quint32 uidMin);

    // Reads the tables and login.defs and judges; unreadable tables count as holding no listener.
    static Verdict check(quint16 port, const QStringList& tablePaths, const QString& loginDefsPath, quint32 ourUid);

    static QStringList systemTablePaths();
    static QString systemLoginDefsPath();
    static quint32 currentUid();
};
