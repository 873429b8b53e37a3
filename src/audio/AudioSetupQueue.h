#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <coroutine>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// The serial queue on which every capture-engine operation runs, one at a time and in the order
// queued, on a thread of its own named "com.quelvox.app.audioSetup": opening a sound-server stream or
// tearing one down can take long, and the main thread never waits for it.
class AudioSetupQueue {
public:
    static constexpr const char* kThreadName = "com.quelvox.app.audioSetup";

    AudioSetupQueue();
    // Runs everything queued so far, then ends the thread.
    ~AudioSetupQueue();

    AudioSetupQueue(const AudioSetupQueue&) = delete;
    AudioSetupQueue& operator=(const AudioSetupQueue&) = delete;

    QThread* thread() { return &m_thread; }

    // Queues `job` after everything queued before it; returns at once.
    void post(std::function<void()> job);

    template <typename Fn>
    class Awaiter;
    // `co_await queue.run(context, fn)` runs fn on the queue and resumes on `context`'s thread with its
    // result. The context must outlive the job itself (its owner destroys the queue, which drains it,
    // before it goes); when the context is destroyed after the job but before the resumption, the
    // awaiting coroutine is never resumed, so nothing runs on behalf of an owner that is gone.
    // Keep the awaiter in a named variable (`auto job = queue.run(...); co_await job;`): GCC 12 destroys
    // a capturing lambda twice when it is written inside the co_await expression itself.
    template <typename Fn>
    Awaiter<Fn> run(QObject* context, Fn fn) {
        return Awaiter<Fn>(*this, context, std::move(fn));
    }

private:
    QThread m_thread;
    QObject* m_worker;
};

template <typename Fn>
class AudioSetupQueue::Awaiter {
public:
    using Result = std::invoke_result_t<Fn&>;

    Awaiter(AudioSetupQueue& queue, QObject* context, Fn fn)
        : m_queue(queue), m_context(context), m_fn(std::move(fn)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle) {
        m_queue.post([this, handle, context = m_context] {
            if constexpr (std::is_void_v<Result>) {
                m_fn();
            } else {
                m_result.emplace(m_fn());
            }
            QMetaObject::invokeMethod(
                context, [handle] { handle.resume(); }, Qt::QueuedConnection);
        });
    }

    Result await_resume() {
        if constexpr (!std::is_void_v<Result>) {
            return std::move(*m_result);
        }
    }

private:
    struct Nothing {};
    using Stored = std::conditional_t<std::is_void_v<Result>, Nothing, Result>;

    AudioSetupQueue& m_queue;
    QObject* m_context;
    Fn m_fn;
    std::optional<Stored> m_result;
};
