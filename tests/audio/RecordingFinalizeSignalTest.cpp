/*
 * Checks when coroutines awaiting a signal come back: at once if nothing is pending, otherwise
 * after a fire or at the wait limit, whichever comes first. Each test marks the signal pending,
 * starts waiters that bump one counter apiece, then moves the fake clock or fires. Resumes caused
 * by a fire reach the counters only after queued work is flushed, so that flush precedes the
 * check.
 */
#include "audio/RecordingFinalizeSignal.h"

#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Counts how often each waiter came back; a waiter resumed twice would count 2 (and crash first).
QCoro::Task<> waiter(std::shared_ptr<RecordingFinalizeSignal> signal, std::vector<int>& resumed, std::size_t slot) {
    // The by-value pointer keeps the signal alive in the suspended coroutine, while the counters
    // are only referenced and must outlive it.
    co_await signal->wait();
    ++resumed[slot];
}

class RecordingFinalizeSignalTest : public ::testing::Test {
protected:
    std::vector<int>& startWaiters(std::size_t count) {
        m_resumed.assign(count, 0);
        for (std::size_t i = 0; i < count; ++i) {
            // The discarded task keeps running: a QCoro task starts eagerly and runs up to its
            // first suspension here.
            waiter(m_signal, m_resumed, i);
        }
        return m_resumed;
    }

    FakeClock m_clock;
    std::shared_ptr<RecordingFinalizeSignal> m_signal = RecordingFinalizeSignal::create(m_clock);
    std::vector<int> m_resumed;
};

TEST_F(RecordingFinalizeSignalTest, WaitingWithNothingPendingOrAfterTheFireReturnsAtOnce) {
    auto& resumed = startWaiters(1);
    EXPECT_EQ(resumed, std::vector<int>{1}) << "never marked";

    m_signal->markPending();
    m_signal->fire();
    resumed = startWaiters(1);
    EXPECT_EQ(resumed, std::vector<int>{1});
    EXPECT_EQ(m_clock.pendingCount(), 0U) << "no time-out set for a waiter that never waited";
}

TEST_F(RecordingFinalizeSignalTest, OneFireResumesEveryWaiterOnceOnALaterTurnOfTheLoop) {
    m_signal->markPending();
    auto& resumed = startWaiters(3);
    EXPECT_EQ(resumed, (std::vector<int>{0, 0, 0}));

    m_signal->fire();
    EXPECT_EQ(resumed, (std::vector<int>{0, 0, 0})) << "never inside fire()";
    FakeClock::flushQueuedWork();
    EXPECT_EQ(resumed, (std::vector<int>{1, 1, 1}));
    EXPECT_FALSE(m_signal->isPending());

    // Their time-outs come to nothing.
    m_clock.advance(RecordingFinalizeSignal::kWaitLimit);
    EXPECT_EQ(resumed, (std::vector<int>{1, 1, 1}));
}

TEST_F(RecordingFinalizeSignalTest, AWaiterGivesUpAfterFiveSecondsAndTheSignalStaysPending) {
    m_signal->markPending();
    auto& resumed = startWaiters(1);
    m_clock.advance(RecordingFinalizeSignal::kWaitLimit - 1ms);
    EXPECT_EQ(resumed, std::vector<int>{0});
    m_clock.advance(1ms);
    EXPECT_EQ(resumed, std::vector<int>{1});
    EXPECT_TRUE(m_signal->isPending()) << "the time-out reports nothing and changes nothing";

    // A second wait made before the file closes waits again, up to the limit; the fire ends it early.
    std::vector<int> second(1, 0);
    // The second wait starts at 7 s, so at 10 s it has used only three of its own five seconds.
    m_clock.advance(2s);
    waiter(m_signal, second, 0);
    m_clock.advance(3s);
    EXPECT_EQ(second, std::vector<int>{0});
    m_signal->fire();
    FakeClock::flushQueuedWork();
    EXPECT_EQ(second, std::vector<int>{1});
    // Moves past the 12 s deadline of the second wait, which the fire already ended.
    m_clock.advance(RecordingFinalizeSignal::kWaitLimit);
    EXPECT_EQ(resumed, std::vector<int>{1});
    EXPECT_EQ(second, std::vector<int>{1});
}

TEST_F(RecordingFinalizeSignalTest, AFireFromAnotherThreadRacingTheTimeOutsResumesEachWaiterExactlyOnce) {
    constexpr std::size_t kWaiters = 200;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        m_signal->markPending();
        auto& resumed = startWaiters(kWaiters);
        std::atomic<bool> go{false};
        std::thread firing([&] {
            // Spinning holds the fire back until this thread is about to advance the clock, so the
            // two overlap.
            while (!go.load()) {
            }
            m_signal->fire();
        });
        go.store(true);
        m_clock.advance(RecordingFinalizeSignal::kWaitLimit);
        // Joining before the flush ensures that whatever the fire queued is there to be delivered.
        firing.join();
        FakeClock::flushQueuedWork();
        EXPECT_EQ(std::count(resumed.begin(), resumed.end(), 1), static_cast<long>(kWaiters));
    }
}

}  // namespace
