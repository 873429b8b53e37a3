#include "platform/desktop/SessionLockWatch.h"
#include "support/Eventually.h"
#include "support/FakeLogind.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

// The session's lock state from a stand-in logind on the test session's bus.

namespace {

using namespace std::chrono_literals;

TEST(SessionLockWatchTest, FollowsTheSessionsLockedHint) {
    FakeLogind logind;
    ASSERT_TRUE(logind.registered());
    logind.setLockedQuietly(true);
    SessionLockWatch watch(QDBusConnection::sessionBus());
    ASSERT_TRUE(eventually([&] { return watch.isLocked(); })) << "read at start";
    EXPECT_TRUE(watch.isWatching());

    int changes = 0;
    QObject::connect(&watch, &SessionLockWatch::lockedChanged, [&changes] { ++changes; });
    logind.setLocked(false);
    ASSERT_TRUE(eventually([&] { return !watch.isLocked(); }));
    logind.setLocked(true, /*invalidateOnly=*/true);
    ASSERT_TRUE(eventually([&] { return watch.isLocked(); }));
    // The same state again is no change.
    logind.setLocked(true);
    EXPECT_FALSE(eventually([&] { return changes > 2; }, 300ms));
    EXPECT_EQ(changes, 2);
}

TEST(SessionLockWatchTest, FindsTheSessionByItsIdWhenThePidIsNotInOne) {
    FakeLogind logind(/*answersByPid=*/false);
    ASSERT_TRUE(logind.registered());
    const ScopedEnvironmentVariable session("XDG_SESSION_ID", FakeLogind::kSessionId.toUtf8());
    SessionLockWatch found(QDBusConnection::sessionBus());
    EXPECT_TRUE(eventually([&] { return found.isWatching(); }));

    session.set("99");
    const LogCapture log;
    SessionLockWatch lost(QDBusConnection::sessionBus());
    ASSERT_TRUE(eventually([&] { return log.contains(QStringLiteral("no logind session found")); }))
        << "the search for the session never ended";
    EXPECT_FALSE(lost.isWatching());
    EXPECT_FALSE(lost.isLocked());
}

TEST(SessionLockWatchTest, WithoutABusTheSessionIsNeverLocked) {
    SessionLockWatch watch(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_FALSE(watch.isWatching());
    EXPECT_FALSE(watch.isLocked());
}

}  // namespace
