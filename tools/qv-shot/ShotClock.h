#pragma once

#include "platform/base/Clock.h"

#include <QDateTime>

// The clock of a screenshot: wall time stands still at one fixed moment, so "Today", "Yesterday" and
// relative dates read the same in every picture; timers run on real time, so that animations and
// deferred layout still finish. A call set for a later moment than the picture's (a page that moves on by
// itself, a note that goes away) never comes: on a busy machine the picture may be taken seconds late, and
// it would then show the next moment half-way in.
class ShotClock final : public Clock {
public:
    // Thursday 12 March 2026, 10:41 in the local time zone.
    static QDateTime fixedNow();

    Instant monotonicNow() const override;
    QDateTime wallNow() const override { return fixedNow(); }
    ScheduledCall schedule(Duration delay, QObject* context, std::function<void()> fn) override;

    // Beyond the settling of a page (its motion, its deferred layout): the next moment of its story.
    static constexpr std::chrono::milliseconds kLaterMoment{2000};
};
