#include "support/ChildSanitizerReports.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

// Adds `option` to the options the sanitizer reading `variable` finds in a child's environment.
void addChildOption(const char* variable, const std::string& option) {
    const char* current = std::getenv(variable);
    std::string value = current != nullptr && *current != '\0' ? std::string(current) + ":" + option : option;
    ::setenv(variable, value.c_str(), 1);
}

}  // namespace

ChildSanitizerReports::ChildSanitizerReports() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelvox-sanitizer.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("ChildSanitizerReports: mkdtemp");
        return;
    }
    m_folder = pattern;
    m_owner = static_cast<long>(::getpid());
    // Some tests run their programs as another user.
    ::chmod(m_folder.c_str(), 01777);
    // The runtime opens <log_path>.<pid> at a program's first report. Leaks are reported through the
    // address sanitizer's log.
    const std::string logPath = "log_path=" + m_folder + "/report";
    addChildOption("ASAN_OPTIONS", logPath);
    addChildOption("UBSAN_OPTIONS", logPath);
}

ChildSanitizerReports::~ChildSanitizerReports() {
    if (!m_folder.empty() && m_owner == static_cast<long>(::getpid())) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

void ChildSanitizerReports::OnTestEnd(const ::testing::TestInfo&) {
    const std::string reports = takeReports();
    if (!reports.empty()) {
        ADD_FAILURE() << "A program this test started reported:\n" << reports;
    }
}

bool ChildSanitizerReports::printReportsLeftOver() {
    const std::string reports = takeReports();
    if (reports.empty()) {
        return false;
    }
    std::fprintf(stderr, "A program started by these tests reported after they ended:\n%s", reports.c_str());
    return true;
}

std::string ChildSanitizerReports::takeReports() {
    if (m_folder.empty()) {
        return {};
    }
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
        files.push_back(entry.path());
    }
    std::string reports;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        reports += "--- " + file.filename().string() + "\n" + text.str();
        std::filesystem::remove(file, error);
    }
    return reports;
}
