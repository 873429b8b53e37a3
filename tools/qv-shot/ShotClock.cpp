#include "ShotClock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

QDateTime ShotClock::fixedNow() {
    return QDateTime(QDate(2026, 3, 12), QTime(10, 41), Qt::LocalTime);
}

Clock::Instant ShotClock::monotonicNow() const {
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return std::chrono::nanoseconds(started.nsecsElapsed());
}

ScheduledCall ShotClock::schedule(Duration delay, QObject* context, std::function<void()> fn) {
    auto state = std::make_shared<ScheduledCall::State>();
    if (delay >= kLaterMoment) {
        state->cancelImpl = [] {};
        return ScheduledCall(state);
    }
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    QObject::connect(timer, &QTimer::timeout, timer, [state, guard, hasContext, fn = std::move(fn), timer] {
        timer->deleteLater();
        if (!state->pending || (hasContext && !guard)) {
            return;
        }
        state->pending = false;
        fn();
    });
    state->cancelImpl = [timer] {
        timer->stop();
        timer->deleteLater();
    };
    timer->start(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()));
    return ScheduledCall(state);
}
