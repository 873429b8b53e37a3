#pragma once

#include <gtest/gtest.h>

#include <string>

// In a sanitized build, what the sanitizers report of a program a test starts (the app, a tool, a probe)
// would go to that program's stderr, which tests read, drop or never print. It goes to a folder instead,
// and the test during which the program ended fails with the report: a fault in a child is a fault of the
// test that started it. The test program's own reports stay on its stderr.
class ChildSanitizerReports : public ::testing::EmptyTestEventListener {
public:
    // Sends the reports of every program started from now on to a fresh folder.
    ChildSanitizerReports();
    ~ChildSanitizerReports() override;
    ChildSanitizerReports(const ChildSanitizerReports&) = delete;
    ChildSanitizerReports& operator=(const ChildSanitizerReports&) = delete;

    void OnTestEnd(const ::testing::TestInfo& test) override;
    // Prints the reports of programs that ended after every test had (no test to blame); true when there
    // were any.
    bool printReportsLeftOver();

private:
    // The reports written since the last call, each once.
    std::string takeReports();

    std::string m_folder;
    // The process that made the folder, the only one to remove it (a test program may fork).
    long m_owner = 0;
};
