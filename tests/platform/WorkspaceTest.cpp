/*
 * Checks that Workspace reports a wake when logind's sleep signal says false, and that it watches
 * nothing on a connection that isn't open. The fake sends from its own connection and Workspace
 * listens on another, so the signal really crosses the bus.
 */
#include "platform/Workspace.h"

#include "support/Eventually.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

// The wake signal taken from logind, with a stand-in logind on the session's private bus: the real
// system bus is not ours to make sleep.

namespace {

class FakeLogind {
public:
    FakeLogind() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind"))) {
        // Fails if the name already has an owner on this bus, which the test checks before going
        // on.
        m_registered = m_bus.registerService(QStringLiteral("org.freedesktop.login1"));
    }
    ~FakeLogind() {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        // Only drops Qt's named entry; the connection itself lives until m_bus is destroyed, so
        // the name is given up explicitly first.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
    }
    bool registered() const { return m_registered; }
    void prepareForSleep(bool goingToSleep) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << goingToSleep;
        m_bus.send(signal);
    }

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

TEST(WorkspaceTest, OnlyTheEndOfASleepIsAWake) {
    FakeLogind logind;
    ASSERT_TRUE(logind.registered());
    Workspace workspace(QDBusConnection::sessionBus());
    ASSERT_TRUE(workspace.isWatchingSleep());
    int wakes = 0;
    QObject::connect(&workspace, &Workspace::didWake, [&wakes] { ++wakes; });

    // Were this one counted too, wakes would reach 2 and the last check would fail.
    logind.prepareForSleep(true);
    logind.prepareForSleep(false);
    ASSERT_TRUE(eventually([&] { return wakes >= 1; }));
    // The going-to-sleep signal arrived first and woke nothing.
    EXPECT_FALSE(eventually([&] { return wakes > 1; }, std::chrono::milliseconds(300)));
}

TEST(WorkspaceTest, WithoutABusNothingIsWatched) {
    // Qt returns an unconnected object for a name that was never opened.
    Workspace workspace(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_FALSE(workspace.isWatchingSleep());
}

}  // namespace
