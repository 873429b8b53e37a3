#include "platform/desktop/x11/GlobalKeyMonitor.h"

#include <gtest/gtest.h>

// X server times (32-bit milliseconds of the monotonic clock) as steady-clock seconds. The trigger
// rules compare these times with each other: a release must never come out earlier than its press.

namespace {

TEST(GlobalKeyMonitorTest, ServerTimesBecomeSteadySecondsWithoutGoingBack) {
    // 10^10 ms: the server's 32-bit counter has wrapped twice by now.
    constexpr std::int64_t now = 10'000'000'000;
    const auto low32 = [](std::int64_t ms) { return static_cast<std::uint32_t>(ms); };
    struct Case {
        const char* name;
        std::uint32_t serverTime;
        std::int64_t nowMs;
        double seconds;
    };
    const Case cases[] = {
        {"a quarter second old", low32(now - 250), now, (now - 250) / 1000.0},
        {"happening now", low32(now), now, now / 1000.0},
        {"across the wrap of the server's counter", 0xFFFFFFF0U, (now & ~0xFFFFFFFFLL) + 0x100000005LL,
         static_cast<double>((now & ~0xFFFFFFFFLL) + 0xFFFFFFF0LL) / 1000.0},
        {"ahead of us: another clock, taken as now", low32(now + 5000), now, now / 1000.0},
        {"older than a minute: another clock, taken as now", low32(now - 3'600'000), now, now / 1000.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(GlobalKeyMonitor::eventSeconds(c.serverTime, c.nowMs), c.seconds) << c.name;
    }
    // One server time read at two moments gives one time; a later server time never an earlier one.
    EXPECT_DOUBLE_EQ(GlobalKeyMonitor::eventSeconds(low32(now - 3), now),
                     GlobalKeyMonitor::eventSeconds(low32(now - 3), now + 7));
    EXPECT_LT(GlobalKeyMonitor::eventSeconds(low32(now - 3), now + 7),
              GlobalKeyMonitor::eventSeconds(low32(now - 2), now));
}

}  // namespace
