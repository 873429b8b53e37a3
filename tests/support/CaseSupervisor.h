#pragma once

#include "support/SupervisedRun.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Watches a test program's cases when CTest passes the limit of one case in QUELVOX_CASE_TIMEOUT (in
// seconds; quelvox_add_test sets it). The cases run in a child process forked before the Qt application
// exists, which reports each step (see SupervisedRun.h). A case that runs past the limit is stopped and
// named, and so is a start, a suite's set-up or an exit that does; so is a case the program crashed or
// exited in. The cases not yet run then go on in a new child, so that one hung or crashed case hides no
// other case's result, and the program fails with a summary of every case that failed. The whole run may
// take the limit once for each case and twice more. When no case hangs or crashes, the output and the
// exit status are the child's own.
class CaseSupervisor {
public:
    static constexpr const char* kLimitVariable = "QUELVOX_CASE_TIMEOUT";

    // In the supervising process, the program's exit status. Nothing where main() runs the cases itself:
    // in the child, and without a limit (a program started by hand or in a debugger, a listing, a death
    // test's own start).
    static std::optional<int> superviseIfAsked();

private:
    struct Failure {
        std::string name;
        std::string why;  // empty for a case that failed its checks
        bool isCase = true;
    };

    explicit CaseSupervisor(std::chrono::seconds limit);

    std::optional<int> run();
    void account(const SupervisedRun::Result& result);
    // Says how the run ended; false when no case is left that another run could reach.
    bool reportEnding(const SupervisedRun::Result& result);
    std::string why(const SupervisedRun::Result& result) const;
    long casesLeft() const;
    std::string filterOfCasesLeft() const;
    int summary() const;

    SupervisedRun::Limits m_limits;
    std::string m_filter;
    std::vector<std::string> m_finished;  // ran to their end, or were stopped
    std::vector<Failure> m_failures;
    int m_passed = 0;
    int m_skipped = 0;
    int m_runs = 0;
};
