#pragma once

#include "platform/base/Clock.h"

#include <QDateTime>

#include <algorithm>
#include <functional>

class QObject;

// A periodic timeline on a Clock: calls back at anchor + k × period for as long as it runs. The widgets
// start it when they are shown and stop it when hidden, so nothing ticks for a panel nobody sees.
class ClockTicker {
public:
    using Tick = std::function<void(const QDateTime& tickTime)>;

    ClockTicker(Clock& clock, QObject* context, Tick tick);
    ~ClockTicker();
    ClockTicker(const ClockTicker&) = delete;
    ClockTicker& operator=(const ClockTicker&) = delete;

    // Ticks at the first anchor + k × period after now, and every period after that.
    void start(Clock::Duration period, const QDateTime& anchor);
    void stop();
    bool isRunning() const { return m_running; }

    Clock& clock() const { return m_clock; }

private:
    void scheduleNext();

    Clock& m_clock;
    QObject* m_context;
    Tick m_tick;
    Clock::Duration m_period{};
    QDateTime m_anchor;
    ScheduledCall m_next;
    bool m_running = false;
};
