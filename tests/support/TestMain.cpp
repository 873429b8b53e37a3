#include "platform/backends/DesktopBackendChooser.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every test binary runs inside a Qt application so that timers, queued calls and widgets work.
// Widgets render offscreen unless a test asks for the test session's X display.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    DesktopBackendChooser::install();
    return RUN_ALL_TESTS();
}
