#include "support/CaseSupervisor.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The tests' watcher on a program of cases made to go wrong (CaseSupervisorProbe.cpp), run as CTest runs
// every test program: with a limit for each case in its environment. Its cases, in order: one that
// passes, one that hangs, then a table of five values of which the third crashes and the fourth fails.

namespace {

constexpr int kLimitSeconds = 3;
const std::string kHang = "SupervisedProbeTest.HangsPastItsLimit";

std::string value(int index) {
    return "Values/SupervisedProbeValueTest.Acts/" + std::to_string(index);
}

struct ProbeRun {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1;
    std::string output;
    std::vector<std::string> lines;

    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
    bool has(const std::string& line) const { return count(line) > 0; }
    // The watcher's summary at the end of the output: its count, then every failure.
    std::vector<std::string> summary() const {
        const auto start = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find(" ran the cases: ") != std::string::npos;
        });
        return {start, lines.end()};
    }
};

class CaseSupervisorTest : public ::testing::Test {
protected:
    // One run serves every case: it takes the limit once, for the hang.
    static void SetUpTestSuite() {
        s_run = std::make_unique<ProbeRun>();
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(CaseSupervisor::kLimitVariable), QString::number(kLimitSeconds));
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(CASE_SUPERVISOR_PROBE), {QStringLiteral("--gtest_color=no")});
        // Far past the probe's own whole time (the limit for each of its cases and two more), so that only
        // a watcher that stops nothing comes this far.
        s_run->finished = probe.waitForFinished(60000);
        if (!s_run->finished) {
            probe.kill();
            probe.waitForFinished();
        }
        s_run->exitStatus = probe.exitStatus();
        s_run->exitCode = probe.exitCode();
        s_run->output = probe.readAll().toStdString();
        std::istringstream stream(s_run->output);
        for (std::string line; std::getline(stream, line);) {
            s_run->lines.push_back(line);
        }
    }
    static void TearDownTestSuite() { s_run.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_run->finished) << "the watched probe did not end within a minute:\n" << s_run->output;
    }

    static std::unique_ptr<ProbeRun> s_run;
};

std::unique_ptr<ProbeRun> CaseSupervisorTest::s_run;

TEST_F(CaseSupervisorTest, ACaseThatHangsIsNamedAndStoppedAtItsLimit) {
    const std::string stopped = "did not finish within " + std::to_string(kLimitSeconds) + " s and was stopped";
    EXPECT_TRUE(s_run->has("[ TIMEOUT  ] " + kHang + ' ' + stopped)) << s_run->output;
    EXPECT_TRUE(s_run->has("[ CONTINUE ] 5 cases left, in a new process")) << s_run->output;
    EXPECT_TRUE(s_run->has("[  FAILED  ] " + kHang + " (" + stopped + ')')) << s_run->output;
}

TEST_F(CaseSupervisorTest, ACrashIsNamedAndTheCasesAfterItStillRunAndReport) {
    EXPECT_TRUE(s_run->has("[ CRASHED  ] " + value(2) + " crashed with signal 6, Aborted")) << s_run->output;
    EXPECT_TRUE(s_run->has("[ CONTINUE ] 2 cases left, in a new process")) << s_run->output;
    EXPECT_THAT(s_run->output, ::testing::HasSubstr("the case after the crash failed"));
    EXPECT_EQ(s_run->exitStatus, QProcess::NormalExit);
    EXPECT_EQ(s_run->exitCode, 1);
}

// Each case, a value of the table as much as a plain one, runs in one of the processes and counts once in
// the summary, which names every failure and why.
TEST_F(CaseSupervisorTest, EveryCaseRunsOnceAndTheSummaryCountsEachOnce) {
    const std::string cases[] = {"SupervisedProbeTest.PassesBeforeTheHang", kHang, value(0), value(1), value(2),
                                 value(3), value(4)};
    for (const std::string& name : cases) {
        EXPECT_EQ(s_run->count("[ RUN      ] " + name), 1) << name << " in:\n" << s_run->output;
    }
    const std::vector<std::string> summary{
        "[==========] 3 processes ran the cases: 4 passed, 0 skipped, 3 failed, 0 not run",
        "[  FAILED  ] " + kHang + " (did not finish within " + std::to_string(kLimitSeconds) + " s and was stopped)",
        "[  FAILED  ] " + value(2) + " (crashed with signal 6, Aborted)",
        "[  FAILED  ] " + value(3),
    };
    EXPECT_EQ(s_run->summary(), summary) << s_run->output;
}

}  // namespace
