/*
 * Hands waiting coroutines back to the main thread when a pending stop fires or their time-out
 * expires. The waiter map decides who resumes a handle: fire() and the time-out each remove it
 * under the lock before posting it, so the loser finds nothing.
 */
#include "audio/RecordingFinalizeSignal.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <vector>

std::shared_ptr<RecordingFinalizeSignal> RecordingFinalizeSignal::create(Clock& clock) {
    return std::shared_ptr<RecordingFinalizeSignal>(new RecordingFinalizeSignal(clock));
}

void RecordingFinalizeSignal::markPending() {
    std::lock_guard guard(m_lock);
    m_pending = true;
}

bool RecordingFinalizeSignal::isPending() const {
    std::lock_guard guard(m_lock);
    return m_pending;
}

void RecordingFinalizeSignal::fire() {
    std::vector<std::coroutine_handle<>> taken;
    {
        std::lock_guard guard(m_lock);
        // Clearing the flag and emptying the map under one lock leaves no gap in which addWaiter()
        // could register a waiter that this fire misses.
        m_pending = false;
        taken.reserve(m_waiters.size());
        for (const auto& [id, handle] : m_waiters) {
            taken.push_back(handle);
        }
        m_waiters.clear();
    }
    for (const auto handle : taken) {
        resumeOnMainThread(handle);
    }
}

RecordingFinalizeSignal::Awaiter RecordingFinalizeSignal::wait() {
    return Awaiter(shared_from_this());
}

bool RecordingFinalizeSignal::addWaiter(std::coroutine_handle<> handle) {
    std::uint64_t id = 0;
    {
        std::lock_guard guard(m_lock);
        // Fired between await_ready() and here: nothing to wait for after all.
        if (!m_pending) {
            return false;
        }
        id = m_nextWaiter++;
        m_waiters.emplace(id, handle);
    }
    // The time-out looks up an id, never reused, rather than the handle, so one outliving its
    // waiter cannot resume a later wait.
    m_clock.schedule(kWaitLimit, nullptr, [weak = weak_from_this(), id] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        std::coroutine_handle<> timedOut;
        {
            std::lock_guard guard(self->m_lock);
            const auto found = self->m_waiters.find(id);
            if (found == self->m_waiters.end()) {
                return;  // the fire took it first
            }
            timedOut = found->second;
            self->m_waiters.erase(found);
        }
        self->resumeOnMainThread(timedOut);
    });
    return true;
}

void RecordingFinalizeSignal::resumeOnMainThread(std::coroutine_handle<> handle) {
    // Queuing matters even on the main thread: the coroutine must finish suspending before it is
    // resumed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}
