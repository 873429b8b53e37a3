#include "platform/desktop/SyntheticInput.h"

#include <atomic>
#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;

// A count, not a flag: two overlapping senders must both finish before the monitor listens again.
std::atomic<int> g_senders{0};
// The last span in which at least one scope was open, in steady-clock nanoseconds; the end is 0 while
// a span is still open.
std::atomic<std::int64_t> g_spanStart{0};
std::atomic<std::int64_t> g_spanEnd{0};

// X event times are whole milliseconds and may come from a coarse clock a few ticks behind ours.
constexpr std::int64_t kEventTimeSlackNs = 10'000'000;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

namespace SyntheticInput {

bool isSending() {
    return g_senders.load(std::memory_order_acquire) > 0;
}

bool wasSendingAt(Clock::time_point moment) {
    if (isSending()) {
        return true;
    }
    const std::int64_t at = std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
    const std::int64_t start = g_spanStart.load(std::memory_order_acquire);
    const std::int64_t end = g_spanEnd.load(std::memory_order_acquire);
    return start != 0 && end != 0 && at >= start - kEventTimeSlackNs && at <= end + kEventTimeSlackNs;
}

Sending::Sending() {
    if (g_senders.fetch_add(1, std::memory_order_acq_rel) == 0) {
        g_spanEnd.store(0, std::memory_order_release);
        g_spanStart.store(nowNs(), std::memory_order_release);
    }
}

Sending::~Sending() {
    if (g_senders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        g_spanEnd.store(nowNs(), std::memory_order_release);
    }
}

}  // namespace SyntheticInput
