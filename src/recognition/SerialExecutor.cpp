#include "recognition/SerialExecutor.h"

#include <pthread.h>

SerialExecutor::SerialExecutor(const QString& threadName) : m_thread([this] { loop(); }) {
    // Linux thread names are at most 15 bytes.
    pthread_setname_np(m_thread.native_handle(), threadName.left(15).toUtf8().constData());
}

SerialExecutor::~SerialExecutor() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialExecutor::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool SerialExecutor::isCurrentThread() const {
    return std::this_thread::get_id() == m_thread.get_id();
}

void SerialExecutor::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}
