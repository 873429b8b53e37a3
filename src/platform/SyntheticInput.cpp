#include "platform/SyntheticInput.h"

#include <atomic>

namespace {

// A count, not a flag: two overlapping senders must both finish before the monitor listens again.
std::atomic<int> g_senders{0};

}  // namespace

namespace SyntheticInput {

bool isSending() {
    return g_senders.load(std::memory_order_acquire) > 0;
}

Sending::Sending() {
    g_senders.fetch_add(1, std::memory_order_acq_rel);
}

Sending::~Sending() {
    g_senders.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace SyntheticInput
