#include "platform/base/Clock.h"

#include "platform/base/SystemClock.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cmath>

void ScheduledCall::cancel() {
    if (m_state && m_state->pending) {
        m_state->pending = false;
        if (auto impl = std::move(m_state->cancelImpl)) {
            impl();
        }
    }
}

bool ScheduledCall::isPending() const {
    return m_state && m_state->pending;
}

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

Clock::Duration Clock::seconds(double value) {
    constexpr double kCenturySeconds = 100.0 * 365.25 * 24 * 3600;
    if (std::isnan(value) || value <= 0) {
        return Duration::zero();
    }
    const double clamped = std::min(value, kCenturySeconds);
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(clamped));
}

Clock::SleepAwaiter Clock::sleep(Duration duration, CancellationToken token) {
    return SleepAwaiter(*this, duration, std::move(token));
}

struct Clock::SleepAwaiter::State {
    bool finished = false;
    bool completed = false;
    std::uint64_t cancelCallbackId = 0;
    ScheduledCall call;
};

Clock::SleepAwaiter::SleepAwaiter(Clock& clock, Duration duration, CancellationToken token)
    : m_clock(clock), m_duration(duration), m_token(std::move(token)), m_state(std::make_shared<State>()) {}

bool Clock::SleepAwaiter::await_ready() const noexcept {
    return m_token.isCancelled();
}

void Clock::SleepAwaiter::await_suspend(std::coroutine_handle<> handle) {
    auto state = m_state;
    auto token = m_token;
    state->call = m_clock.schedule(m_duration, nullptr, [state, token, handle] {
        if (state->finished) {
            return;
        }
        state->finished = true;
        state->completed = true;
        token.removeCallback(state->cancelCallbackId);
        handle.resume();
    });
    state->cancelCallbackId = m_token.onCancel([state, handle] {
        if (state->finished) {
            return;
        }
        state->finished = true;
        state->call.cancel();
        // A later turn of the loop, so the canceller never runs the sleeper's continuation itself.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    });
}

bool Clock::SleepAwaiter::await_resume() const noexcept {
    return m_state->completed;
}
