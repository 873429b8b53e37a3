#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

// Runs the event loop until `done` holds, for news that arrives from another process (the bus, the
// sound server). The limit only ends a test that would otherwise hang; nothing is timed by it.
template <typename Predicate>
[[nodiscard]] bool eventually(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Short enough to add nothing a test notices, long enough not to keep a core busy while waiting.
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for all of `span`, for what a test lets happen (or checks does not happen) while
// time passes: a wait for nothing, which has no result to check.
inline void runEventsFor(std::chrono::milliseconds span) {
    static_cast<void>(eventually([] { return false; }, span));
}
