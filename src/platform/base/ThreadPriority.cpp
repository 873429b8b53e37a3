#include "platform/base/ThreadPriority.h"

#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// linux/ioprio.h is not in every distribution's headers: its values are stable system interface.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassBestEffort = 2;
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioLowestLevel = 7;

pid_t currentThreadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

}  // namespace

namespace ThreadPriority {

bool lowerCurrentThread() {
    const pid_t thread = currentThreadId();
    // On Linux a "process" priority addressed by a thread id is that thread's own.
    const bool cpu = ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), kBackgroundNice) == 0;
    const bool disk = ::syscall(SYS_ioprio_set, kIoprioWhoProcess, thread,
                                (kIoprioClassBestEffort << kIoprioClassShift) | kIoprioLowestLevel) == 0;
    return cpu && disk;
}

int currentNice() {
    errno = 0;
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(currentThreadId()));
}

}  // namespace ThreadPriority
