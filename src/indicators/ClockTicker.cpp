#include "indicators/ClockTicker.h"

#include <chrono>

ClockTicker::ClockTicker(Clock& clock, QObject* context, Tick tick)
    : m_clock(clock), m_context(context), m_tick(std::move(tick)) {}

ClockTicker::~ClockTicker() {
    stop();
}

void ClockTicker::start(Clock::Duration period, const QDateTime& anchor) {
    stop();
    m_period = period;
    m_anchor = anchor;
    m_running = true;
    scheduleNext();
}

void ClockTicker::stop() {
    m_running = false;
    m_next.cancel();
    m_next = {};
}

void ClockTicker::scheduleNext() {
    using std::chrono::milliseconds;
    const qint64 periodMs = std::max<qint64>(1, std::chrono::duration_cast<milliseconds>(m_period).count());
    const qint64 sinceAnchor = m_anchor.msecsTo(m_clock.wallNow());
    // The first tick strictly after now; an anchor in the future ticks at the anchor itself.
    const qint64 steps = sinceAnchor < 0 ? 0 : sinceAnchor / periodMs + 1;
    const QDateTime tickTime = m_anchor.addMSecs(steps * periodMs);
    const qint64 delay = std::max<qint64>(0, m_clock.wallNow().msecsTo(tickTime));
    m_next = m_clock.schedule(milliseconds(delay), m_context, [this, tickTime] {
        m_tick(tickTime);
        if (m_running) {
            scheduleNext();
        }
    });
}
