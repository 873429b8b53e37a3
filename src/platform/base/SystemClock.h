#pragma once

#include "platform/base/Clock.h"

// The real clock: steady_clock for intervals, the system's wall time, QTimer for scheduled calls.
class SystemClock final : public Clock {
public:
    Instant monotonicNow() const override;
    QDateTime wallNow() const override;
    ScheduledCall schedule(Duration delay, QObject* context, std::function<void()> fn) override;
};
