#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// Lets the first of several racing parties (a reply, a deadline, a cancellation, a finished process)
// hand its outcome to one waiting coroutine; every later outcome is dropped. The racers hold the
// shared pointer, so the object lives until the last of them lets go. Main thread only: the racers are
// signal handlers and clock callbacks, so no lock is needed.
//
//   auto first = FirstResult<Outcome>::make();
//   ... racers call first->resume(outcome) ...
//   Outcome outcome = co_await FirstResult<Outcome>::wait(first);
template <typename T>
class FirstResult {
public:
    static std::shared_ptr<FirstResult> make() { return std::shared_ptr<FirstResult>(new FirstResult); }

    // True when this call decided the outcome, false when another call already had.
    bool resume(T value) {
        if (m_value) {
            return false;
        }
        m_value.emplace(std::move(value));
        if (auto waiter = std::exchange(m_waiter, nullptr)) {
            // A later turn of the loop, so the racer that won never runs the waiter's continuation inside
            // its own signal handler or timer callback.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
        return true;
    }

    bool isDecided() const { return m_value.has_value(); }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<FirstResult> owner) : m_owner(std::move(owner)) {}
        bool await_ready() const noexcept { return m_owner->m_value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { m_owner->m_waiter = handle; }
        T await_resume() { return std::move(*m_owner->m_value); }

    private:
        std::shared_ptr<FirstResult> m_owner;
    };

    // One waiter at a time; resumes at once when the outcome is already in.
    // The waiter keeps the object alive while it is suspended.
    static Awaiter wait(std::shared_ptr<FirstResult> self) { return Awaiter(std::move(self)); }

private:
    FirstResult() = default;

    std::optional<T> m_value;
    std::coroutine_handle<> m_waiter;
};
