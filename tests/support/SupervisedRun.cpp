#include "support/SupervisedRun.h"

#include "support/CaseProgressReporter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = SupervisedRun::Clock;

constexpr std::array kForwarded = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::array<struct sigaction, kForwarded.size()> g_previous{};
volatile sig_atomic_t g_child = 0;

// The child leads a process group of its own, so that a stop reaches whatever its case started; a
// terminal's Ctrl+C, and a kill of the supervisor, reach it through here.
void forwardAndEnd(int signal) {
    if (g_child > 0) {
        ::kill(-g_child, signal);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void forwardSignals() {
    struct sigaction forward {};
    forward.sa_handler = forwardAndEnd;
    sigemptyset(&forward.sa_mask);
    for (std::size_t i = 0; i < kForwarded.size(); ++i) {
        ::sigaction(kForwarded[i], nullptr, &g_previous[i]);
        // A signal ignored from the start (a background job's Ctrl+C, nohup's hang-up) stays ignored.
        if (g_previous[i].sa_handler != SIG_IGN) {
            ::sigaction(kForwarded[i], &forward, nullptr);
        }
    }
}

void restoreSignals() {
    for (std::size_t i = 0; i < kForwarded.size(); ++i) {
        ::sigaction(kForwarded[i], &g_previous[i], nullptr);
    }
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "The test supervisor could not %s: %s\n", what, std::strerror(errno));
    std::exit(EXIT_FAILURE);
}

// Reads the child's reports as they come and keeps the time each step may still take.
class Watch {
public:
    Watch(int fd, const SupervisedRun::Limits& limits, SupervisedRun::Result& result)
        : m_fd(fd), m_limits(limits), m_result(result), m_stepDeadline(Clock::now() + limits.step) {}

    // Reads what is there; false once every writer has closed the pipe.
    bool read() {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got > 0) {
                m_pending.append(buffer, static_cast<std::size_t>(got));
                takeLines();
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            return got < 0 && errno == EAGAIN;
        }
    }

    // The nearer of the step's end and the suite's, and which of the two it is.
    std::pair<Clock::time_point, SupervisedRun::Stop> deadline() const {
        const std::optional<long> cases = m_limits.suiteCases ? m_limits.suiteCases : m_result.cases;
        if (cases) {
            const Clock::time_point suiteEnd = m_limits.suiteStart + m_limits.step * (*cases + 2);
            if (suiteEnd < m_stepDeadline) {
                return {suiteEnd, SupervisedRun::Stop::Suite};
            }
        }
        return {m_stepDeadline, SupervisedRun::Stop::Step};
    }

private:
    void takeLines() {
        std::size_t end;
        while ((end = m_pending.find('\n')) != std::string::npos) {
            take(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
    }

    void take(const std::string& line) {
        m_stepDeadline = Clock::now() + m_limits.step;
        const std::size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (word == "cases") {
            m_result.cases = std::strtol(rest.c_str(), nullptr, 10);
        } else if (word == "start") {
            m_result.current = rest;
        } else if (word == "end") {
            const std::size_t split = rest.find(' ');
            m_result.ended.push_back({rest.substr(0, split), rest.substr(split + 1)});
            m_result.current.reset();
        } else if (word == "done") {
            m_result.done = true;
        }
    }

    int m_fd;
    const SupervisedRun::Limits& m_limits;
    SupervisedRun::Result& m_result;
    Clock::time_point m_stepDeadline;
    std::string m_pending;
};

// The child's end as waitid saw it, left unreaped (its process group stays its own until then).
bool exited(pid_t child, siginfo_t* info) {
    *info = {};
    if (::waitid(P_PID, static_cast<id_t>(child), info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        fail("wait for the test process");
    }
    return info->si_pid == child;
}

void becomeTheChild(int readEnd, int writeEnd, pid_t supervisor, const std::string& filter) {
    ::close(readEnd);
    ::setpgid(0, 0);
    restoreSignals();
    // Nothing outlives a supervisor that was killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != supervisor) {
        std::_Exit(EXIT_FAILURE);
    }
    GTEST_FLAG_SET(filter, filter);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseProgressReporter(writeEnd));
}

}  // namespace

std::optional<SupervisedRun::Result> SupervisedRun::run(const std::string& filter, const Limits& limits) {
    int ends[2];
    // Close-on-exec: only this program's own fork writes to it, never a program a case starts.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        fail("make a pipe");
    }
    static const bool forwarding = (forwardSignals(), true);
    (void)forwarding;
    const pid_t supervisor = ::getpid();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        fail("start the test process");
    }
    if (child == 0) {
        becomeTheChild(ends[0], ends[1], supervisor, filter);
        return std::nullopt;
    }
    ::setpgid(child, child);
    g_child = child;
    ::close(ends[1]);
    const int progress = ends[0];
    ::fcntl(progress, F_SETFL, O_NONBLOCK);
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));

    Result result;
    Watch watch(progress, limits, result);
    bool open = true;
    siginfo_t info{};
    while (!exited(child, &info)) {
        const auto [deadline, which] = watch.deadline();
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            result.stopped = which;
            ::kill(-child, SIGKILL);
            ::kill(child, SIGKILL);
            if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) {
                fail("wait for the stopped test process");
            }
            break;
        }
        long long wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        if (pidfd < 0) {
            wait = std::min(wait, 100LL);  // no process descriptor: look at the child now and then
        }
        std::array<pollfd, 2> fds{pollfd{open ? progress : -1, POLLIN, 0}, pollfd{pidfd, POLLIN, 0}};
        if (::poll(fds.data(), fds.size(), static_cast<int>(std::min(wait, static_cast<long long>(INT_MAX)))) < 0 &&
            errno != EINTR) {
            fail("watch the test process");
        }
        if (open && (fds[0].revents & (POLLIN | POLLHUP)) != 0) {
            open = watch.read();
        }
    }
    if (open) {
        watch.read();  // what it wrote before it ended
    }
    result.signalled = info.si_code != CLD_EXITED;
    result.code = info.si_status;
    if (!result.normal()) {
        ::kill(-child, SIGKILL);  // whatever the case started, before its next run starts
    }
    ::waitpid(child, nullptr, 0);
    g_child = 0;
    ::close(progress);
    if (pidfd >= 0) {
        ::close(pidfd);
    }
    return result;
}
