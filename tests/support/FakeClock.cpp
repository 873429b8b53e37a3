/*
 * Keeps time by hand: schedule() files calls in a map ordered by deadline and then by sequence
 * number, and advance() takes them from the front, moving the time to each deadline before running
 * it.
 */
#include "support/FakeClock.h"

#include <QCoreApplication>

FakeClock::FakeClock(QDateTime wallStart) : m_wallStart(std::move(wallStart)) {}

FakeClock::~FakeClock() {
    // Handles may outlive the clock; their cancel() must not reach back into it.
    for (auto& [key, call] : m_calls) {
        call.state->pending = false;
        call.state->cancelImpl = nullptr;
    }
}

QDateTime FakeClock::wallNow() const {
    return m_wallStart.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(m_now).count());
}

ScheduledCall FakeClock::schedule(Duration delay, QObject* context, std::function<void()> fn) {
    auto state = std::make_shared<ScheduledCall::State>();
    // A negative delay counts as zero, so no deadline lies before the present.
    const auto key = std::make_pair(m_now + std::max(delay, Duration::zero()), m_nextSequence++);
    m_calls.emplace(key, Call{context, context != nullptr, std::move(fn), state});
    state->cancelImpl = [this, key] { m_calls.erase(key); };
    return ScheduledCall(state);
}

void FakeClock::advance(Duration duration) {
    const Instant target = m_now + duration;
    flushQueuedWork();
    while (!m_calls.empty() && m_calls.begin()->first.first <= target) {
        // Taken out of the map before it runs, so the call may schedule or cancel others. With
        // advance(10), a call due at 4 that schedules another 5 later sees that one fire at 9 in
        // the same advance.
        auto node = m_calls.extract(m_calls.begin());
        Call& call = node.mapped();
        m_now = node.key().first;
        call.state->pending = false;
        call.state->cancelImpl = nullptr;
        // A call whose context object has been destroyed is dropped; one scheduled without a
        // context still runs.
        if (!call.hasContext || call.context) {
            call.fn();
        }
        flushQueuedWork();
    }
    m_now = target;
}

void FakeClock::flushQueuedWork() {
    QCoreApplication::sendPostedEvents();
}
