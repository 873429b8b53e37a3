#pragma once

#include <chrono>

// Waiting on a non-blocking descriptor with a bound, for the transfers with other programs that must
// not hang on a peer that stopped reading or writing.
class DescriptorWait {
public:
    // Whether `fd` became ready for `events` (POLLIN, POLLOUT) before `deadline`; false on an error.
    static bool until(int fd, short events, std::chrono::steady_clock::time_point deadline);
};
