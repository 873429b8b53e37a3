#pragma once

#include "platform/base/CancellationToken.h"

#include <QDateTime>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

class QObject;

// Handle of one call scheduled on a Clock. Copies share the call; an empty handle does nothing.
class ScheduledCall {
public:
    ScheduledCall() = default;

    void cancel();
    bool isPending() const;

    struct State {
        bool pending = true;
        std::function<void()> cancelImpl;
    };
    explicit ScheduledCall(std::shared_ptr<State> state) : m_state(std::move(state)) {}

private:
    std::shared_ptr<State> m_state;
};

// Time as the program sees it: monotonic and wall time plus the timers that run on them. Everything
// timed (note expiry, no-audio checks, debounces, strike expiry) goes through a Clock so that tests
// drive it with a fake one instead of sleeping. Timers and sleeps belong to the main thread.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    using Instant = std::chrono::nanoseconds;  // since an arbitrary, fixed origin

    virtual ~Clock() = default;

    virtual Instant monotonicNow() const = 0;
    virtual QDateTime wallNow() const = 0;

    // Calls `fn` on the main thread once `delay` has passed, unless cancelled first or `context`
    // (when given) is destroyed first.
    virtual ScheduledCall schedule(Duration delay, QObject* context, std::function<void()> fn) = 0;

    // The real clock of the process.
    static Clock& system();

    // Seconds as callers write them (0.5, 3, 1800) to a duration; negative or not-a-number is zero and
    // anything beyond a century is a century, so a bad value can never overflow a timer.
    static Duration seconds(double value);

    class SleepAwaiter;
    // `co_await clock.sleep(d, token)` is true after the full duration and false when the token was
    // cancelled first (resumed on a later turn of the event loop, never inside cancel()).
    SleepAwaiter sleep(Duration duration, CancellationToken token = {});
};

class Clock::SleepAwaiter {
public:
    SleepAwaiter(Clock& clock, Duration duration, CancellationToken token);

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> handle);
    bool await_resume() const noexcept;

private:
    struct State;
    Clock& m_clock;
    Duration m_duration;
    CancellationToken m_token;
    std::shared_ptr<State> m_state;
};
