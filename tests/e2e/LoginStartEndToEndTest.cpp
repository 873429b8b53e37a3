// The real Quelvox started by the desktop at login, as its autostart entry starts it, while the user is
// already at work in another program: it goes to the tray and leaves the window closed and the focus
// where it is; on a desktop with no tray it shows its window, still without taking the focus; and a copy
// already running is left as it is.
#include "support/DisplayProgram.h"
#include "support/Eventually.h"
#include "support/PrivateXServer.h"
#include "support/QuelvoxProcess.h"
#include "support/QvTarget.h"
#include "support/X11Windows.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Whether a window of the process shows on the screen within `limit` (reading its log meanwhile).
bool showsAWindow(QuelvoxProcess& quelvox, const QByteArray& display, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    do {
        for (const unsigned long window : X11Windows::managedWindows(quelvox.processId(), display.constData())) {
            if (X11Windows::isViewable(window, display.constData())) {
                return true;
            }
        }
        quelvox.pump(50ms);
    } while (!deadline.hasExpired());
    return false;
}

TEST(LoginStartEndToEndTest, AStartAtLoginLeavesTheWindowClosedAndTheFocusWithTheUser) {
    struct Case {
        const char* name;
        bool tray;
        bool windowShows;
    };
    const Case cases[] = {
        {"with a tray: the tray only", true, false},
        {"no tray: the window, without the focus", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateXServer desktop(true);
        ASSERT_TRUE(desktop.isRunning());
        const QByteArray display = desktop.display();
        std::unique_ptr<DisplayProgram> tray;  // a panel's tray
        if (c.tray) {
            tray =
                std::make_unique<DisplayProgram>(display, QStringLiteral("trayer"),
                                                 QStringList{QStringLiteral("--edge"), QStringLiteral("top"),
                                                             QStringLiteral("--SetDockType"), QStringLiteral("true")});
            ASSERT_TRUE(tray->started());
        }
        QvTarget::Options elsewhere;
        elsewhere.display = display;
        QvTarget user(elsewhere);
        ASSERT_TRUE(user.isRunning());
        // The window manager of that display activates the newly mapped window; XTest works on the session's.
        ASSERT_TRUE(user.focusWithin(QStringLiteral("editor")));
        ASSERT_TRUE(eventually([&] { return X11Windows::activeWindowProcess(display.constData()) == user.pid(); }))
            << "the user's program is in front before Quelvox starts";

        QTemporaryDir home;
        ASSERT_TRUE(QuelvoxProcess::writeSettings(
            home, {{QStringLiteral("hasCompletedOnboarding"), true}, {QStringLiteral("hasSetInitialDefaults"), true}}));
        QuelvoxProcess::Options options;
        options.environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        const QStringList atLogin{QStringLiteral("--autostart")};
        QuelvoxProcess quelvox(home, options, atLogin);
        ASSERT_TRUE(quelvox.logged(QStringLiteral("CrashRelaunchGuard installed"))) << quelvox.output().toStdString();
        EXPECT_TRUE(quelvox.logged(QStringLiteral("started at login")));

        // Past the moment a start without a tray gives up waiting for one.
        EXPECT_EQ(showsAWindow(quelvox, display, 15s), c.windowShows) << quelvox.output().toStdString();
        EXPECT_EQ(X11Windows::activeWindowProcess(display.constData()), user.pid()) << "the focus stayed with the user";

        // A second start at login (a session that restores its programs and also runs the autostart entry)
        // steps aside and brings nothing up.
        const qsizetype before = quelvox.output().size();
        QuelvoxProcess second(home, options, atLogin);
        EXPECT_TRUE(second.logged(QStringLiteral("this start at login steps aside"), 20s))
            << second.output().toStdString();
        quelvox.pump(500ms);
        EXPECT_FALSE(quelvox.output().mid(before).contains("another copy asked for the main window"));
        EXPECT_EQ(X11Windows::activeWindowProcess(display.constData()), user.pid());
        EXPECT_TRUE(quelvox.quit());
    }
}

}  // namespace
