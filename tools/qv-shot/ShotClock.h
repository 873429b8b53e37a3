#pragma once

#include "platform/base/Clock.h"

#include <QDateTime>

// The clock of a screenshot: wall time stands still at one fixed moment, so "Today", "Yesterday" and
// relative dates read the same in every picture; timers run on real time, so that animations and
// deferred layout still finish.
class ShotClock final : public Clock {
public:
    // Thursday 12 March 2026, 10:41 in the local time zone.
    static QDateTime fixedNow();

    Instant monotonicNow() const override;
    QDateTime wallNow() const override { return fixedNow(); }
    ScheduledCall schedule(Duration delay, QObject* context, std::function<void()> fn) override;
};
