#pragma once

#include <gtest/gtest.h>

#include <string>

// Tells the supervising process (see CaseSupervisor.h) over a pipe how far the cases have come, one
// line per step: "cases <count>", "start <case>", "end <passed|failed|skipped> <case>" and "done".
// A case is named as a filter names it (Values/Suite.Case/0), so that the supervisor can leave it out
// of a later run.
class CaseProgressReporter : public ::testing::EmptyTestEventListener {
public:
    explicit CaseProgressReporter(int fd) : m_fd(fd) {}

    void OnTestProgramStart(const ::testing::UnitTest& unitTest) override;
    void OnTestStart(const ::testing::TestInfo& info) override;
    void OnTestEnd(const ::testing::TestInfo& info) override;
    void OnTestProgramEnd(const ::testing::UnitTest& unitTest) override;

private:
    void send(std::string line) const;

    int m_fd;
};
