#include "support/CaseProgressReporter.h"

#include <unistd.h>

#include <cerrno>

namespace {

std::string fullName(const ::testing::TestInfo& info) {
    return std::string(info.test_suite_name()) + '.' + info.name();
}

}  // namespace

void CaseProgressReporter::OnTestProgramStart(const ::testing::UnitTest& unitTest) {
    send("cases " + std::to_string(unitTest.test_to_run_count()));
}

void CaseProgressReporter::OnTestStart(const ::testing::TestInfo& info) {
    send("start " + fullName(info));
}

void CaseProgressReporter::OnTestEnd(const ::testing::TestInfo& info) {
    const ::testing::TestResult& result = *info.result();
    const char* outcome = result.Failed() ? "failed" : result.Skipped() ? "skipped" : "passed";
    send(std::string("end ") + outcome + ' ' + fullName(info));
}

void CaseProgressReporter::OnTestProgramEnd(const ::testing::UnitTest&) {
    send("done");
}

// One write per line: a line shorter than a pipe's atomic size arrives whole even if the program dies
// right after it.
void CaseProgressReporter::send(std::string line) const {
    line += '\n';
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // the supervisor is gone; the cases still run and print as usual
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}
