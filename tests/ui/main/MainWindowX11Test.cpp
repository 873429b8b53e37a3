#include "support/X11Windows.h"
#include "ui/TestViewEnvironment.h"
#include "ui/UiTestHelpers.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBarActions.h"
#include "ui/main/ViewType.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/window/MenuBarManager.h"
#include "ui/window/WindowManager.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(MainWindowX11, TheUsersCloseHidesTheWindowAndTheAppKeepsRunning) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run inside scripts/test-session";
    TestViewEnvironment env;
    // The window alone must keep the app alive, whatever the app's quit-on-last-window setting.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    int lastWindowClosed = 0;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { ++lastWindowClosed; });

    MainWindow window(env.view());
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); }));
    QPointer<MainWindow> alive(&window);

    // Closing an app's last window only ends it from inside the running event loop, so the close is
    // delivered there; a loop that outlives it returns our own code instead of a quit's 0.
    constexpr int kStillRunning = 7;
    bool requested = false;
    QTimer::singleShot(0, [&] { requested = X11Windows::requestClose(static_cast<unsigned long>(window.winId())); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.isVisible()) {
            poll.stop();
            QTimer::singleShot(300, [] { QCoreApplication::exit(kStillRunning); });
        }
    });
    poll.start(10);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(kStillRunning + 1); });

    const int exitCode = QCoreApplication::exec();

    ASSERT_TRUE(requested);
    EXPECT_EQ(exitCode, kStillRunning) << (exitCode == 0 ? "the app quit" : "the window never hid");
    EXPECT_EQ(lastWindowClosed, 0);
    ASSERT_TRUE(alive);
    EXPECT_FALSE(window.isVisible());
    // Forgotten until asked for, then found again by its identifier.
    EXPECT_EQ(WindowManager::shared().mainWindow(), nullptr);
    EXPECT_EQ(WindowManager::shared().showMainWindow(), &window);
    EXPECT_TRUE(window.isVisible());
}

// A window manager that starts while the window is being shown can drop the request to map it: the window
// is shown again, with nobody asking, once it should long be on the screen.
TEST(MainWindowX11, AWindowThatNeverReachesTheScreenIsShownAgain) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run inside scripts/test-session";
    TestViewEnvironment env;
    MainWindow window(env.view());
    WindowManager::shared().configureWindow(&window);
    const auto id = static_cast<unsigned long>(window.winId());
    ASSERT_TRUE(waitUntil([&] { return X11Windows::isViewable(id); }));
    // Gone again at once, as a mapping the window manager dropped leaves it.
    ASSERT_TRUE(X11Windows::unmapBehindItsBack(id));
    ASSERT_TRUE(waitUntil([&] { return !window.windowHandle()->isExposed(); }));
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(waitUntil([&] { return X11Windows::isViewable(id) && window.windowHandle()->isExposed(); }))
        << "on the screen again";
}

// A window manager that came up while the app started can lose its window: Qt still counts the window as
// shown while it is not on the screen, and a plain show() would do nothing. The tray's "Settings…" brings
// it back all the same, on the Settings page.
TEST(MainWindowX11, TheTraysSettingsBringsBackAWindowLostFromTheScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run inside scripts/test-session";
    TestViewEnvironment env;
    env.defaults().setBool(OnboardingView::completedKey, true);
    env.menuBarManager();
    MainWindow window(env.view());
    MenuBarActions actions(env.view(), env.menuServices());
    WindowManager::shared().configureWindow(&window);
    const auto id = static_cast<unsigned long>(window.winId());
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle()->isExposed() && X11Windows::isViewable(id); }));
    // Long on the screen (past the look the app takes after showing it), then lost.
    runEventLoop(1600);
    ASSERT_TRUE(X11Windows::unmapBehindItsBack(id));
    ASSERT_TRUE(waitUntil([&] { return !window.windowHandle()->isExposed(); }));
    ASSERT_TRUE(window.isVisible()) << "Qt still counts it as shown";
    runEventLoop(200);
    ASSERT_FALSE(X11Windows::isViewable(id)) << "nobody brings it back by itself";

    actions.settings()->trigger();
    EXPECT_TRUE(waitUntil([&] { return X11Windows::isViewable(id) && window.windowHandle()->isExposed(); }))
        << "the window is back on the screen";
    env.clock().advanceSeconds(1.0);  // the navigation follows the window a moment later
    ASSERT_NE(window.contentView(), nullptr);
    EXPECT_EQ(window.contentView()->selectedView(), ViewType::settings);
}

}  // namespace
