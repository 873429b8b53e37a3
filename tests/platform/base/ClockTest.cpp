/*
 * Checks clock behaviour mostly on a FakeClock, where time moves only when a test advances it, so
 * deadlines can be hit to the millisecond without waiting. Scheduled calls and coroutine sleeps
 * note their results in local variables, which are compared after each advance. The SystemClock
 * tests use real time and need an event loop running for their calls to fire.
 */
#include "platform/base/Clock.h"
#include "platform/base/SystemClock.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace std::chrono_literals;

TEST(ClockSeconds, ConvertsAndClampsCallerValues) {
    struct Case {
        double seconds;
        Clock::Duration expected;
    };
    // Negative and NaN inputs become zero, while 1e-9 still yields one nanosecond instead of being
    // rounded away.
    const Case cases[] = {
        {0.5, 500ms}, {3, 3s}, {0, 0ns}, {-2, 0ns}, {std::nan(""), 0ns}, {1e-9, 1ns},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Clock::seconds(c.seconds), c.expected) << c.seconds;
    }
    // Infinity and 1e300 both land on one finite upper bound of more than 99 years; converting
    // them unclamped would overflow the integer duration.
    const auto century = Clock::seconds(std::numeric_limits<double>::infinity());
    EXPECT_GT(century, std::chrono::hours(24 * 365 * 99));
    EXPECT_EQ(Clock::seconds(1e300), century);
}

TEST(FakeClock, FiresCallsInDeadlineOrderEachAtItsOwnTime) {
    FakeClock clock;
    std::vector<std::pair<int, Clock::Instant>> fired;
    // The latest deadline is scheduled first, so firing in order of scheduling would fail the
    // test.
    clock.schedule(300ms, nullptr, [&] { fired.emplace_back(3, clock.monotonicNow()); });
    clock.schedule(100ms, nullptr, [&] {
        fired.emplace_back(1, clock.monotonicNow());
        // A call scheduled while advancing still fires in the same advance when it falls inside it.
        clock.schedule(150ms, nullptr, [&] { fired.emplace_back(4, clock.monotonicNow()); });
    });
    clock.schedule(200ms, nullptr, [&] { fired.emplace_back(2, clock.monotonicNow()); });
    // Shares the 200 ms deadline with the call before it; such ties must fire in the order they
    // were scheduled.
    clock.schedule(200ms, nullptr, [&] { fired.emplace_back(22, clock.monotonicNow()); });

    clock.advance(299ms);
    // Call 4 is scheduled at 100 ms with a delay of 150 ms, so it is due at 250 ms, inside this
    // advance. Call 3, due at 300 ms, is still waiting.
    const std::vector<std::pair<int, Clock::Instant>> beforeLast = {{1, 100ms}, {2, 200ms}, {22, 200ms}, {4, 250ms}};
    EXPECT_EQ(fired, beforeLast);
    EXPECT_EQ(clock.monotonicNow(), Clock::Instant(299ms));

    clock.advance(1ms);
    ASSERT_EQ(fired.size(), 5u);
    EXPECT_EQ(fired.back(), std::make_pair(3, Clock::Instant(300ms)));
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(FakeClock, CancelledAndOrphanedCallsNeverFire) {
    FakeClock clock;
    int fired = 0;
    auto cancelled = clock.schedule(10ms, nullptr, [&] { ++fired; });
    auto* context = new QObject;
    auto orphaned = clock.schedule(10ms, context, [&] { ++fired; });
    auto kept = clock.schedule(10ms, nullptr, [&] { ++fired; });

    EXPECT_TRUE(cancelled.isPending());
    cancelled.cancel();
    cancelled.cancel();  // twice is harmless
    // Deleting the context object must drop the call tied to it, with no cancel on its handle.
    delete context;
    clock.advance(1s);

    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(cancelled.isPending());
    EXPECT_FALSE(orphaned.isPending());
    EXPECT_FALSE(kept.isPending());
    kept.cancel();  // cancelling a fired call does nothing
    EXPECT_EQ(fired, 1);
}

TEST(FakeClock, WallTimeMovesWithMonotonicTime) {
    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    FakeClock clock(start);
    clock.advanceSeconds(90.5);
    EXPECT_EQ(clock.wallNow(), start.addMSecs(90500));
}

namespace {
// The coroutine holds clock and results by reference, so both must outlive it. The token is passed
// by value, yet cancelling the caller's copy must still reach the sleeper. The callers drop the
// returned task; the coroutine starts at once and runs on without it.
QCoro::Task<> sleeper(Clock& clock, Clock::Duration delay, CancellationToken token, std::vector<bool>& results) {
    results.push_back(co_await clock.sleep(delay, token));
}
}  // namespace

TEST(ClockSleep, CompletesAfterItsDurationOrReportsCancellation) {
    FakeClock clock;
    std::vector<bool> results;
    CancellationToken keep;
    CancellationToken cancel;
    sleeper(clock, 2s, keep, results);
    sleeper(clock, 2s, cancel, results);

    clock.advance(1s);
    EXPECT_TRUE(results.empty());

    cancel.cancel();
    // The cancelled sleeper resumes on a later turn of the loop, not inside cancel().
    EXPECT_TRUE(results.empty());
    FakeClock::flushQueuedWork();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0]);

    // 1 s + 999 ms is one millisecond short of the 2 s delay, so only the cancelled sleeper has
    // reported.
    clock.advance(999ms);
    EXPECT_EQ(results.size(), 1u);
    clock.advance(1ms);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[1]);
}

TEST(ClockSleep, AlreadyCancelledTokenDoesNotSleep) {
    FakeClock clock;
    std::vector<bool> results;
    CancellationToken token;
    token.cancel();
    sleeper(clock, 1h, token, results);
    // The result is there without an advance or a flush: a token cancelled beforehand completes
    // the sleep during the call itself.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0]);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(FakeClock, HandlesOutliveTheClockSafely) {
    ScheduledCall call;
    {
        FakeClock clock;
        call = clock.schedule(1s, nullptr, [] {});
    }
    // The handle was assigned from a clock that is now destroyed, so cancel must not reach into
    // it.
    call.cancel();
    EXPECT_FALSE(call.isPending());
}

TEST(SystemClock, ScheduledCallFiresNoEarlierThanItsDelayAndCanBeCancelled) {
    SystemClock clock;
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    // Stays at -1 if the guard timer ends the loop first, which makes the check for 30 ms fail.
    qint64 firedAfterMs = -1;
    bool cancelledFired = false;
    auto cancelled = clock.schedule(5ms, nullptr, [&] { cancelledFired = true; });
    clock.schedule(30ms, nullptr, [&] {
        firedAfterMs = elapsed.elapsed();
        loop.quit();
    });
    cancelled.cancel();
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // a broken timer must not hang the suite
    loop.exec();

    EXPECT_GE(firedAfterMs, 30);
    EXPECT_FALSE(cancelledFired);
}

TEST(SystemClock, MonotonicTimeNeverGoesBack) {
    SystemClock clock;
    auto previous = clock.monotonicNow();
    for (int i = 0; i < 1000; ++i) {
        const auto now = clock.monotonicNow();
        // Equal readings are allowed, since two calls may fall within one tick of the clock.
        ASSERT_GE(now, previous);
        previous = now;
    }
    EXPECT_EQ(clock.wallNow().timeSpec(), Qt::UTC);
}
