#include "platform/backends/DesktopBackendChooser.h"
#include "support/CaseSupervisor.h"
#include "support/ChildSanitizerReports.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every test binary runs inside a Qt application so that timers, queued calls and widgets work.
// Widgets render offscreen unless a test asks for the test session's X display.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    // A listing needs no application and no desktop: the build counts every program's cases so.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // Under CTest the cases run in a watched child, forked here before anything of Qt's exists.
    if (const std::optional<int> status = CaseSupervisor::superviseIfAsked()) {
        return *status;
    }
    // In the process that runs the cases (the watched child under CTest): the programs they start are its.
#if defined(__SANITIZE_ADDRESS__)
    auto* childReports = new ChildSanitizerReports;
    ::testing::UnitTest::GetInstance()->listeners().Append(childReports);
#endif
    QApplication app(argc, argv);
    DesktopBackendChooser::install();
    int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    if (childReports->printReportsLeftOver()) {
        result = 1;
    }
#endif
    return result;
}
