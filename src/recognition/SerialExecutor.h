#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

// One worker thread that runs jobs one at a time, in the order they were posted. A coroutine on the
// main thread awaits the QFuture of run() and resumes on the main thread.
//
// Keep the future in a variable and await that: GCC 12 destroys the class-type temporaries of a co_await
// full-expression twice, so `co_await executor.run([captures] {...})` releases the captures once too often.
//     QFuture<bool> done = executor.run([core] { return core->decode(); });
//     co_return co_await done;
class SerialExecutor {
public:
    explicit SerialExecutor(const QString& threadName);
    // Runs every job still queued, then joins the thread.
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    void post(std::function<void()> job);

    template <typename F>
    auto run(F job) -> QFuture<std::invoke_result_t<F&>> {
        using R = std::invoke_result_t<F&>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        post([promise, job = std::move(job)]() mutable {
            if constexpr (std::is_void_v<R>) {
                job();
            } else {
                promise->addResult(job());
            }
            promise->finish();
        });
        return future;
    }

    // Whether the caller is this executor's worker thread.
    bool isCurrentThread() const;

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;  // last: starts once the members above exist
};
