#include "polish/PortOwnerCheck.h"

#include <QFile>

#include <array>
#include <cstring>
#include <optional>

#include <unistd.h>

namespace {

constexpr quint32 kDefaultUidMin = 1000;
constexpr QByteArrayView kListenState = "0A";
// These files are a few kilobytes even on busy machines; the cap only guards against a strange /proc.
constexpr qint64 kMaxFileBytes = qint64(16) * 1024 * 1024;

// The kernel prints each 32-bit word of an address as the hex of its in-memory value, so the bytes
// come back in network order by copying the parsed words as they lie in memory.
std::optional<QByteArray> addressBytes(QByteArrayView hex) {
    if (hex.size() != 8 && hex.size() != 32) {
        return std::nullopt;
    }
    QByteArray bytes;
    for (qsizetype at = 0; at < hex.size(); at += 8) {
        bool ok = false;
        const quint32 word = hex.sliced(at, 8).toByteArray().toUInt(&ok, 16);
        if (!ok) {
            return std::nullopt;
        }
        char raw[4];
        std::memcpy(raw, &word, sizeof raw);
        bytes.append(raw, sizeof raw);
    }
    return bytes;
}

bool reachableFromLoopback(const QByteArray& address) {
    static const QByteArray loopback4("\x7f\x00\x00\x01", 4);
    static const QByteArray any4(4, '\0');
    static const QByteArray any6(16, '\0');
    static const QByteArray mapped6 = QByteArray(10, '\0') + QByteArray("\xff\xff", 2) + loopback4;
    return address == loopback4 || address == any4 || address == any6 || address == mapped6;
}

QByteArray readCapped(const QString& path) {
    // Unbuffered and in large pieces: the kernel builds the socket table afresh for every read from the
    // position reached, so small buffered reads would walk the whole table again and again.
    constexpr qint64 kPiece = qint64(256) * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return {};
    }
    QByteArray text;
    while (text.size() < kMaxFileBytes) {
        const qsizetype at = text.size();
        text.resize(at + kPiece);
        const qint64 got = file.read(text.data() + at, kPiece);
        if (got <= 0) {
            text.resize(at);
            break;
        }
        text.resize(at + got);
    }
    return text;
}

}  // namespace

QList<quint32> PortOwnerCheck::listenerUids(QByteArrayView tableText, quint16 port) {
    // Busy machines list thousands of sockets and this runs before every chat request, so the lines are
    // cut into fields in place rather than copied.
    QList<quint32> uids;
    qsizetype lineStart = 0;
    while (lineStart < tableText.size()) {
        qsizetype lineEnd = tableText.indexOf('\n', lineStart);
        if (lineEnd < 0) {
            lineEnd = tableText.size();
        }
        const QByteArrayView line = tableText.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        // sl, local address, remote address, state, queues, timer, retransmits, uid, ...
        std::array<QByteArrayView, 8> fields;
        std::size_t count = 0;
        qsizetype at = 0;
        while (count < fields.size() && at < line.size()) {
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
                ++at;
            }
            const qsizetype start = at;
            while (at < line.size() && line[at] != ' ' && line[at] != '\t') {
                ++at;
            }
            if (at > start) {
                fields[count++] = line.sliced(start, at - start);
            }
        }
        if (count < fields.size() || fields[3] != kListenState) {
            continue;
        }
        const QByteArrayView local = fields[1];
        const qsizetype colon = local.indexOf(':');
        if (colon < 0) {
            continue;
        }
        bool portOk = false;
        const uint localPort = local.sliced(colon + 1).toByteArray().toUInt(&portOk, 16);
        if (!portOk || localPort != port) {
            continue;
        }
        const auto address = addressBytes(local.first(colon));
        if (!address || !reachableFromLoopback(*address)) {
            continue;
        }
        bool uidOk = false;
        const quint32 uid = fields[7].toByteArray().toUInt(&uidOk);
        if (uidOk) {
            uids << uid;
        }
    }
    return uids;
}

quint32 PortOwnerCheck::uidMin(QByteArrayView loginDefsText) {
    for (const QByteArray& line : loginDefsText.toByteArray().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "UID_MIN") {
            bool ok = false;
            const quint32 value = fields[1].toUInt(&ok);
            if (ok) {
                return value;
            }
        }
    }
    return kDefaultUidMin;
}

PortOwnerCheck::Verdict PortOwnerCheck::judge(const QList<quint32>& listenerUids, quint32 ourUid, quint32 uidMin) {
    if (listenerUids.isEmpty()) {
        return Verdict::noListener;
    }
    for (const quint32 uid : listenerUids) {
        if (uid != ourUid && uid != 0 && uid >= uidMin) {
            return Verdict::foreign;
        }
    }
    return Verdict::trusted;
}

PortOwnerCheck::Verdict PortOwnerCheck::check(quint16 port, const QStringList& tablePaths, const QString& loginDefsPath,
                                              quint32 ourUid) {
    QList<quint32> uids;
    for (const QString& path : tablePaths) {
        uids << listenerUids(readCapped(path), port);
    }
    return judge(uids, ourUid, uidMin(readCapped(loginDefsPath)));
}

QStringList PortOwnerCheck::systemTablePaths() {
    return {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")};
}

QString PortOwnerCheck::systemLoginDefsPath() {
    return QStringLiteral("/etc/login.defs");
}

quint32 PortOwnerCheck::currentUid() {
    return static_cast<quint32>(::getuid());
}
