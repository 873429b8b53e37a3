#pragma once

#include "platform/base/Clock.h"

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// Tells waiters that the last stopped recording's file is complete: a stop marks the signal pending
// on the main thread and fires it on the audio set-up thread once the file is closed. A waiter is
// resumed exactly once, by the fire or by its own time-out, whichever takes it first; always on the
// main thread, on a later turn of its event loop, never inside fire() and never under the lock.
//
// The time-out reports nothing and leaves the signal pending: recognition then reads whatever the file
// holds (its header is always readable), and a later wait waits again, up to the limit.
class RecordingFinalizeSignal : public std::enable_shared_from_this<RecordingFinalizeSignal> {
public:
    // A file that takes longer than this to close is read as it is rather than holding up the dictation.
    static constexpr Clock::Duration kWaitLimit = std::chrono::seconds(5);

    // The time-outs hold the signal weakly, so it lives in a shared pointer.
    static std::shared_ptr<RecordingFinalizeSignal> create(Clock& clock);

    RecordingFinalizeSignal(const RecordingFinalizeSignal&) = delete;
    RecordingFinalizeSignal& operator=(const RecordingFinalizeSignal&) = delete;

    // Main thread.
    void markPending();
    // Any thread.
    void fire();
    bool isPending() const;

    class Awaiter;
    // Main thread: `co_await signal->wait()` returns at once when nothing is pending.
    Awaiter wait();

private:
    explicit RecordingFinalizeSignal(Clock& clock) : m_clock(clock) {}

    // False, registering nothing, when no stop is pending.
    bool addWaiter(std::coroutine_handle<> handle);
    void resumeOnMainThread(std::coroutine_handle<> handle);

    Clock& m_clock;
    mutable std::mutex m_lock;
    bool m_pending = false;
    std::uint64_t m_nextWaiter = 0;
    std::map<std::uint64_t, std::coroutine_handle<>> m_waiters;
};

class RecordingFinalizeSignal::Awaiter {
public:
    explicit Awaiter(std::shared_ptr<RecordingFinalizeSignal> signal) : m_signal(std::move(signal)) {}

    bool await_ready() const { return !m_signal->isPending(); }
    bool await_suspend(std::coroutine_handle<> handle) { return m_signal->addWaiter(handle); }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<RecordingFinalizeSignal> m_signal;
};
