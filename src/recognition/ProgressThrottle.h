#pragma once

#include "platform/base/Clock.h"

#include <optional>

// Lets a download's progress through at most about twice a second and only in steps of at least one
// percent, so the page redraws a handful of times however often the network reports. One per transfer.
class ProgressThrottle {
public:
    static constexpr double kMinimumIntervalSeconds = 0.5;
    static constexpr double kMinimumStep = 0.01;

    explicit ProgressThrottle(const Clock& clock) : m_clock(clock) {}

    // Whether the value should be shown; an accepted value becomes the new reference.
    bool shouldUpdate(double progress);

    // The value to report for `done` of `total` bytes: a fraction in whole percent (halves rounded away
    // from zero); nothing while the total is unknown.
    static std::optional<double> fraction(qint64 done, qint64 total);

private:
    const Clock& m_clock;
    std::optional<Clock::Instant> m_lastUpdateTime;  // none: the distant past
    double m_lastProgressValue = 0;
};
