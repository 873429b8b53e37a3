#pragma once

#include "platform/base/Clock.h"

#include <QPointer>

#include <cstdint>
#include <map>
#include <utility>

// A clock that stands still until a test advances it. Scheduled calls and coroutine sleeps fire in
// deadline order during advance(), each seeing the clock at its own deadline, so timed rules are
// tested exactly and without sleeping.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime wallStart = QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC));
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    Instant monotonicNow() const override { return m_now; }
    QDateTime wallNow() const override;
    ScheduledCall schedule(Duration delay, QObject* context, std::function<void()> fn) override;

    void advance(Duration duration);
    void advanceSeconds(double seconds) { advance(Clock::seconds(seconds)); }
    // The wall clock jumps (set back or forward by hand, by time sync); monotonic time does not move.
    void setWallNow(const QDateTime& wall) {
        m_wallStart = wall.addMSecs(-std::chrono::duration_cast<std::chrono::milliseconds>(m_now).count());
    }
    // Lets queued work (cancelled sleeps, cross-thread posts) run without moving time.
    static void flushQueuedWork();

    std::size_t pendingCount() const { return m_calls.size(); }

private:
    struct Call {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> fn;
        std::shared_ptr<ScheduledCall::State> state;
    };

    Instant m_now{0};
    QDateTime m_wallStart;
    std::uint64_t m_nextSequence = 0;
    std::map<std::pair<Instant, std::uint64_t>, Call> m_calls;  // equal deadlines fire in scheduling order
};
