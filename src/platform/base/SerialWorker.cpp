#include "platform/base/SerialWorker.h"

#include <chrono>

namespace {

// A burst of jobs (a paste: Caps Lock, then the keys) reuses the thread; after this long idle it ends.
constexpr auto kIdleExit = std::chrono::seconds(2);

}  // namespace

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void SerialWorker::post(std::function<void()> job) {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    if (!m_running) {
        if (m_thread.joinable()) {
            m_thread.join();  // the previous thread has already left run()
        }
        m_running = true;
        m_thread = std::thread(&SerialWorker::run, this);
    } else {
        m_wake.notify_one();
    }
}

void SerialWorker::run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        if (m_jobs.empty()) {
            if (m_stopping || !m_wake.wait_for(lock, kIdleExit, [this] { return !m_jobs.empty() || m_stopping; })) {
                if (m_jobs.empty()) {
                    m_running = false;
                    return;
                }
            }
            continue;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}
