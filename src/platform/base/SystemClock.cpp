#include "platform/base/SystemClock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {
// QTimer takes int milliseconds; rounding up means a call never fires before its delay.
int timerInterval(Clock::Duration remaining) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, std::numeric_limits<int>::max()));
}
}  // namespace

Clock::Instant SystemClock::monotonicNow() const {
    return std::chrono::duration_cast<Instant>(std::chrono::steady_clock::now().time_since_epoch());
}

QDateTime SystemClock::wallNow() const {
    return QDateTime::currentDateTimeUtc();
}

ScheduledCall SystemClock::schedule(Duration delay, QObject* context, std::function<void()> fn) {
    QObject* owner = context ? context : QCoreApplication::instance();
    auto state = std::make_shared<ScheduledCall::State>();
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(timerInterval(delay));
    const Instant deadline = monotonicNow() + delay;
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, state, deadline, fn = std::move(fn)] {
        if (!state->pending) {
            timer->deleteLater();
            return;
        }
        // Delays longer than QTimer can express run in several legs.
        if (const auto remaining = deadline - monotonicNow(); remaining > Duration::zero()) {
            timer->start(timerInterval(remaining));
            return;
        }
        timer->deleteLater();
        state->pending = false;
        state->cancelImpl = nullptr;
        fn();
    });
    QObject::connect(timer, &QObject::destroyed, [state] {
        state->pending = false;
        state->cancelImpl = nullptr;
    });
    QPointer<QTimer> guard(timer);
    state->cancelImpl = [guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    };
    timer->start();
    return ScheduledCall(state);
}
