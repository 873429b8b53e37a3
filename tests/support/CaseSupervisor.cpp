#include "support/CaseSupervisor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

std::optional<int> CaseSupervisor::superviseIfAsked() {
    const char* value = std::getenv(kLimitVariable);
    if (value == nullptr) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long seconds = std::strtol(value, &end, 10);
    const bool valid = seconds > 0 && *end == '\0';
    if (!valid) {
        std::fprintf(stderr, "%s=%s is not a number of seconds: the cases run without a limit\n", kLimitVariable,
                     value);
    }
    // Nothing a case starts (another test program, a death test's run of this one) is watched in turn.
    ::unsetenv(kLimitVariable);
    if (!valid || GTEST_FLAG_GET(list_tests) || !GTEST_FLAG_GET(internal_run_death_test).empty() ||
        GTEST_FLAG_GET(repeat) != 1) {
        return std::nullopt;
    }
    return CaseSupervisor(std::chrono::seconds(seconds)).run();
}

CaseSupervisor::CaseSupervisor(std::chrono::seconds limit)
    : m_limits{limit, SupervisedRun::Clock::now(), std::nullopt}, m_filter(GTEST_FLAG_GET(filter)) {}

std::optional<int> CaseSupervisor::run() {
    for (;;) {
        const std::optional<SupervisedRun::Result> result = SupervisedRun::run(filterOfCasesLeft(), m_limits);
        if (!result) {
            return std::nullopt;
        }
        ++m_runs;
        if (!m_limits.suiteCases) {
            m_limits.suiteCases = result->cases;
        }
        account(*result);
        if (result->normal()) {
            // The usual end: the child's own output and status stand unless an earlier run went wrong.
            return m_runs == 1 ? result->code : summary();
        }
        if (!reportEnding(*result)) {
            return summary();
        }
    }
}

void CaseSupervisor::account(const SupervisedRun::Result& result) {
    for (const SupervisedRun::Ended& ended : result.ended) {
        m_finished.push_back(ended.name);
        if (ended.outcome == "passed") {
            ++m_passed;
        } else if (ended.outcome == "skipped") {
            ++m_skipped;
        } else {
            m_failures.push_back({ended.name, {}});
        }
    }
}

bool CaseSupervisor::reportEnding(const SupervisedRun::Result& result) {
    const char* tag = result.stopped != SupervisedRun::Stop::None ? "[ TIMEOUT  ] " : "[ CRASHED  ] ";
    if (result.current) {
        say(tag + *result.current + ' ' + why(result));
        m_failures.push_back({*result.current, why(result)});
        m_finished.push_back(*result.current);
    } else {
        const std::string where = result.done            ? "The program, after its last case,"
                                  : result.ended.empty() ? "The program, before its first case,"
                                                         : "The program, after " + result.ended.back().name + ',';
        say(tag + where + ' ' + why(result));
        m_failures.push_back({where.substr(0, where.size() - 1), why(result), false});
        // Another run would meet the same start or set-up again; after the last case nothing is left.
        if (result.done || result.ended.empty()) {
            return false;
        }
    }
    if (result.stopped == SupervisedRun::Stop::Suite || casesLeft() <= 0) {
        return false;
    }
    const long left = casesLeft();
    say("[ CONTINUE ] " + std::to_string(left) + (left == 1 ? " case" : " cases") + " left, in a new process");
    return true;
}

std::string CaseSupervisor::why(const SupervisedRun::Result& result) const {
    switch (result.stopped) {
    case SupervisedRun::Stop::Step:
        return (result.current ? "did not finish within " : "took more than ") + std::to_string(m_limits.step.count()) +
               " s and was stopped";
    case SupervisedRun::Stop::Suite:
        return "was stopped: the suite's " + std::to_string(m_limits.step.count() * (*m_limits.suiteCases + 2)) +
               " s ran out";
    case SupervisedRun::Stop::None:
        break;
    }
    if (result.signalled) {
        return "crashed with signal " + std::to_string(result.code) + ", " + ::strsignal(result.code);
    }
    return "ended the program with exit code " + std::to_string(result.code);
}

long CaseSupervisor::casesLeft() const {
    return m_limits.suiteCases ? *m_limits.suiteCases - static_cast<long>(m_finished.size()) : 0;
}

// The given filter, less every case that has had its run: its positive patterns, then after a '-' the
// negative ones.
std::string CaseSupervisor::filterOfCasesLeft() const {
    if (m_finished.empty()) {
        return m_filter;
    }
    const std::size_t dash = m_filter.find('-');
    std::string positive = m_filter.substr(0, dash);
    std::string negative = dash == std::string::npos ? std::string() : m_filter.substr(dash + 1);
    for (const std::string& name : m_finished) {
        negative += (negative.empty() ? "" : ":") + name;
    }
    return (positive.empty() ? std::string("*") : positive) + '-' + negative;
}

int CaseSupervisor::summary() const {
    std::string line = "[==========] " + std::to_string(m_runs) + (m_runs == 1 ? " process" : " processes") +
                       " ran the cases: " + std::to_string(m_passed) + " passed, " + std::to_string(m_skipped) +
                       " skipped, " +
                       std::to_string(std::count_if(m_failures.begin(), m_failures.end(),
                                                    [](const Failure& failure) { return failure.isCase; })) +
                       " failed";
    if (m_limits.suiteCases) {
        line += ", " + std::to_string(casesLeft()) + " not run";
    }
    say(line);
    for (const Failure& failure : m_failures) {
        say("[  FAILED  ] " + failure.name + (failure.why.empty() ? std::string() : " (" + failure.why + ')'));
    }
    return EXIT_FAILURE;
}
