#include "recognition/ProgressThrottle.h"

#include <cmath>

bool ProgressThrottle::shouldUpdate(double progress) {
    const Clock::Instant now = m_clock.monotonicNow();
    const bool longEnough = !m_lastUpdateTime || now - *m_lastUpdateTime >= Clock::seconds(kMinimumIntervalSeconds);
    // A hair of tolerance: 0.02 - 0.01 is not exactly 0.01 in binary.
    const bool bigEnough = std::abs(progress - m_lastProgressValue) >= kMinimumStep - 1e-9;
    if (!longEnough || !bigEnough) {
        return false;
    }
    m_lastUpdateTime = now;
    m_lastProgressValue = progress;
    return true;
}

std::optional<double> ProgressThrottle::fraction(qint64 done, qint64 total) {
    if (total <= 0) {
        return std::nullopt;
    }
    const double exact = static_cast<double>(done) / static_cast<double>(total);
    return std::round(exact * 100.0) / 100.0;
}
