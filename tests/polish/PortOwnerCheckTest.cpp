/*
 * Checks how the owners of listening sockets are turned into a verdict on a local port. The first
 * test feeds made-up Linux socket tables through listenerUids, joins the uids of both address
 * families and passes them to judge with the limit that uidMin reads from login settings. The
 * second opens real Qt servers in this process and expects the same logic, run on the system's
 * tables, to find them under the current uid.
 */
#include "polish/PortOwnerCheck.h"

#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

// Who owns the sockets that listen on a chat server's port. Judged over socket-table text; the machine's
// own tables are read for a server this test starts.

namespace {

// Equal to the UID_MIN used below, so this uid does not pass as a system account: it is trusted
// only because it matches the caller's own.
constexpr quint32 kUs = 1000;
constexpr quint16 kPort = 1234;  // 04D2

const char* const kHeader4 =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
const char* const kHeader6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n";

QByteArray row(const char* local, const char* state, quint32 uid) {
    return QByteArray("   0: ") + local + " 00000000:0000 " + state + " 00000000:00000000 00:00000000 00000000 " +
           QByteArray::number(uid) + "        0 23456 1 0000000000000000 100 0 0 10 0\n";
}

struct OwnerCase {
    const char* name;
    QByteArray tcp;
    QByteArray tcp6;
    QByteArray loginDefs;
    PortOwnerCheck::Verdict verdict;
};

}  // namespace

TEST(PortOwnerCheck, EveryLoopbackListenerMustBeOursRootsOrASystemAccounts) {
    using V = PortOwnerCheck::Verdict;
    // The commented 2000 must be ignored: if it were taken as the limit, uid 1001 would count as a
    // system account and the cases with another user would turn trusted.
    const QByteArray defaults = "# UID_MIN 2000 is a comment\nUID_MIN\t\t\t 1000\nUID_MAX 60000\n";
    const OwnerCase cases[] = {
        {"ours on 127.0.0.1", kHeader4 + row("0100007F:04D2", "0A", kUs), kHeader6, defaults, V::trusted},
        {"root on 0.0.0.0", kHeader4 + row("00000000:04D2", "0A", 0), kHeader6, defaults, V::trusted},
        {"a system account on ::", kHeader4, kHeader6 + row("00000000000000000000000000000000:04D2", "0A", 998),
         defaults, V::trusted},
        {"another user on 127.0.0.1", kHeader4 + row("0100007F:04D2", "0A", 1001), kHeader6, defaults, V::foreign},
        {"another user on ::ffff:127.0.0.1", kHeader4,
         kHeader6 + row("0000000000000000FFFF00000100007F:04D2", "0A", 1001), defaults, V::foreign},
        {"nobody", kHeader4 + row("00000000:04D2", "0A", 65534), kHeader6, defaults, V::foreign},
        {"ours and another user's on one port", kHeader4 + row("0100007F:04D2", "0A", kUs),
         kHeader6 + row("00000000000000000000000000000000:04D2", "0A", 1001), defaults, V::foreign},
        {"another user only on a connection, not listening",
         kHeader4 + row("0100007F:04D2", "0A", kUs) + row("0100007F:04D2", "01", 1001), kHeader6, defaults, V::trusted},
        {"another user on an address 127.0.0.1 does not reach",
         kHeader4 + row("0500000A:04D2", "0A", 1001) + row("0100007F:04D2", "0A", kUs),
         kHeader6 + row("00000000000000000000000001000000:04D2", "0A", 1001), defaults, V::trusted},
        {"another user on another port", kHeader4 + row("0100007F:2CAA", "0A", 1001), kHeader6, defaults,
         V::noListener},
        {"nothing at all", {}, {}, defaults, V::noListener},
        {"a lower UID_MIN makes 998 a regular user", kHeader4 + row("0100007F:04D2", "0A", 998), kHeader6,
         "UID_MIN 500\n", V::foreign},
        {"without UID_MIN, 1000 applies", kHeader4 + row("0100007F:04D2", "0A", 999), kHeader6, "", V::trusted},
        {"garbage lines are skipped", QByteArray(kHeader4) + "   1: nonsense\n\n" + row("0100007F:04D2", "0A", 0),
         "junk", defaults, V::trusted},
    };
    for (const OwnerCase& c : cases) {
        QList<quint32> uids = PortOwnerCheck::listenerUids(c.tcp, kPort);
        // Both families are judged as one list, because an IPv6 wildcard or mapped socket can also
        // take connections to 127.0.0.1. One foreign uid outweighs our own.
        uids << PortOwnerCheck::listenerUids(c.tcp6, kPort);
        EXPECT_EQ(PortOwnerCheck::judge(uids, kUs, PortOwnerCheck::uidMin(c.loginDefs)), c.verdict) << c.name;
    }
}

TEST(PortOwnerCheck, AServerWeStartIsOursInTheMachinesTables) {
    QTcpServer server;
    // With no port given, the system picks a free one, so serverPort is meaningful only after this
    // succeeds.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    EXPECT_EQ(PortOwnerCheck::check(server.serverPort(), PortOwnerCheck::systemTablePaths(),
                                    PortOwnerCheck::systemLoginDefsPath(), PortOwnerCheck::currentUid()),
              PortOwnerCheck::Verdict::trusted);

    QTcpServer anyAddress;
    ASSERT_TRUE(anyAddress.listen(QHostAddress::AnyIPv6));
    const QList<quint32> uids = [&] {
        QList<quint32> all;
        for (const QString& path : PortOwnerCheck::systemTablePaths()) {
            QFile table(path);
            if (table.open(QIODevice::ReadOnly)) {
                all << PortOwnerCheck::listenerUids(table.readAll(), anyAddress.serverPort());
            }
        }
        return all;
    }();
    // Exactly one entry is expected: a missed row, a second match or no readable table fails here.
    EXPECT_EQ(uids, QList<quint32>{PortOwnerCheck::currentUid()});

    // The probe's destructor closes its socket when the lambda returns, leaving a port number that
    // was just released.
    const quint16 freed = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }();
    EXPECT_EQ(PortOwnerCheck::check(freed, PortOwnerCheck::systemTablePaths(), PortOwnerCheck::systemLoginDefsPath(),
                                    PortOwnerCheck::currentUid()),
              PortOwnerCheck::Verdict::noListener);
}
