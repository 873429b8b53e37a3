// The real Quelvox started as an autostart at login starts it: on a fresh desktop whose window manager
// comes up at about the same moment. Its window must appear, managed and on the screen, whichever of the
// two is first; and a window lost from the screen must come back when the user asks for it again.
#include "support/DisplayProgram.h"
#include "support/PrivateXServer.h"
#include "support/QuelvoxProcess.h"
#include "support/X11Windows.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The app's window managed by the window manager (in its client list) and on the screen; 0 when it is not
// there within `limit`.
unsigned long managedAndShown(QuelvoxProcess& quelvox, const QByteArray& display, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    do {
        for (const unsigned long window : X11Windows::managedWindows(quelvox.processId(), display.constData())) {
            if (X11Windows::isViewable(window, display.constData())) {
                return window;
            }
        }
        quelvox.pump(50ms);
    } while (!deadline.hasExpired());
    return 0;
}

// The window manager of that display.
std::unique_ptr<DisplayProgram> windowManager(const QByteArray& display) {
    return std::make_unique<DisplayProgram>(display, QStringLiteral("openbox"),
                                            QStringList{QStringLiteral("--sm-disable")});
}

TEST(WindowAtStartEndToEndTest, TheWindowAppearsWhenTheWindowManagerComesUpAtTheSameMoment) {
    // When the window manager starts, against the app: a little before, together, a little and a second
    // after (as login starts both).
    for (const std::chrono::milliseconds managerFirstBy : {-300ms, 0ms, 300ms, 1000ms}) {
        SCOPED_TRACE(managerFirstBy.count());
        PrivateXServer desktop(false);
        ASSERT_TRUE(desktop.isRunning());
        const QByteArray display = desktop.display();
        QTemporaryDir home;
        ASSERT_TRUE(QuelvoxProcess::writeSettings(
            home, {{QStringLiteral("hasCompletedOnboarding"), true}, {QStringLiteral("hasSetInitialDefaults"), true}}));
        QuelvoxProcess::Options options;
        options.environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));

        std::unique_ptr<DisplayProgram> manager;
        std::unique_ptr<QuelvoxProcess> quelvox;
        if (managerFirstBy >= 0ms) {
            manager = windowManager(display);
            QThread::msleep(static_cast<unsigned long>(managerFirstBy.count()));
            quelvox = std::make_unique<QuelvoxProcess>(home, options);
        } else {
            quelvox = std::make_unique<QuelvoxProcess>(home, options);
            QThread::msleep(static_cast<unsigned long>(-managerFirstBy.count()));
            manager = windowManager(display);
        }
        ASSERT_TRUE(manager->started());

        // Start-up is over once the launch wiring has run; the window is on the screen then, and stays.
        ASSERT_TRUE(quelvox->logged(QStringLiteral("CrashRelaunchGuard installed"))) << quelvox->output().toStdString();
        const unsigned long window = managedAndShown(*quelvox, display, 20s);
        ASSERT_NE(window, 0U) << quelvox->output().toStdString();
        EXPECT_EQ(quelvox->output().count("Main window style"), 1) << "styled once, before it was shown";

        // Lost from the screen (the window manager dropped it), then asked for again by a second start,
        // as the launcher or an autostart does: it comes back.
        ASSERT_TRUE(X11Windows::unmapBehindItsBack(window, display.constData()));
        const QDeadlineTimer dropping(10s);
        while (!X11Windows::managedWindows(quelvox->processId(), display.constData()).empty() &&
               !dropping.hasExpired()) {
            quelvox->pump(50ms);
        }
        ASSERT_TRUE(X11Windows::managedWindows(quelvox->processId(), display.constData()).empty());
        // Past the moment a window just shown takes to be mapped: this one is lost, not on its way.
        for (const QDeadlineTimer lost(1600ms); !lost.hasExpired();) {
            quelvox->pump(50ms);
        }
        const qsizetype before = quelvox->output().size();
        const QuelvoxProcess::Command second = QuelvoxProcess::command(home, {});
        EXPECT_EQ(second.exitCode, 0) << second.errors.toStdString();
        EXPECT_TRUE(quelvox->logged(QStringLiteral("another copy asked for the main window"), 10s, before));
        EXPECT_NE(managedAndShown(*quelvox, display, 20s), 0U) << quelvox->output().toStdString();
        EXPECT_TRUE(quelvox->quit());
    }
}

}  // namespace
