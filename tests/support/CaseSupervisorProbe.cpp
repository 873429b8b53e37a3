#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>

// The cases CaseSupervisorTest runs under the tests' watcher: one that hangs, then a table whose third
// value crashes the process that ran the first two and whose fourth fails in the process after it. Never
// a test of its own: every run of it fails.

namespace {

TEST(SupervisedProbeTest, PassesBeforeTheHang) {}

TEST(SupervisedProbeTest, HangsPastItsLimit) {
    for (;;) {
        ::pause();
    }
}

enum class Act { pass, crash, fail };

void PrintTo(Act act, std::ostream* out) {
    *out << (act == Act::pass ? "pass" : act == Act::crash ? "crash" : "fail");
}

class SupervisedProbeValueTest : public ::testing::TestWithParam<Act> {};

TEST_P(SupervisedProbeValueTest, Acts) {
    switch (GetParam()) {
    case Act::pass:
        break;
    case Act::crash: {
        // A crash, not a core file in the test's folder.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::abort();
    }
    case Act::fail:
        FAIL() << "the case after the crash failed";
    }
}

INSTANTIATE_TEST_SUITE_P(Values, SupervisedProbeValueTest,
                         ::testing::Values(Act::pass, Act::pass, Act::crash, Act::fail, Act::pass));

}  // namespace
