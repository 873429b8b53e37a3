#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// One child process of the case supervisor (see CaseSupervisor.h): a fork of the test program that runs
// the cases a filter names and reports each step, watched until it ends or a step runs past its limit.
class SupervisedRun {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::chrono::seconds step;       // a case, or what runs between cases (start, set-ups, exit)
        Clock::time_point suiteStart;    // with the count of cases, the end of the suite's own time
        std::optional<long> suiteCases;  // known once the first run has told it
    };

    struct Ended {
        std::string outcome;  // passed, failed or skipped
        std::string name;
    };

    enum class Stop { None, Step, Suite };

    struct Result {
        std::optional<long> cases;           // how many cases this run set out to run
        std::vector<Ended> ended;            // in order
        std::optional<std::string> current;  // the case it was in when it ended
        bool done = false;                   // every case ran; the program was on its way out
        bool signalled = false;              // ended by a signal rather than an exit
        int code = 0;                        // the exit code, or the signal
        Stop stopped = Stop::None;           // the supervisor stopped it for overrunning
        bool normal() const { return done && !current && stopped == Stop::None && !signalled; }
    };

    // In the child, returns nothing: main() goes on to make the Qt application and run the cases. In the
    // supervisor, waits for the child's end and returns what it did.
    static std::optional<Result> run(const std::string& filter, const Limits& limits);
};
