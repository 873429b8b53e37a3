#include "support/X11Windows.h"
#include "ui/TestViewEnvironment.h"
#include "ui/UiTestHelpers.h"
#include "ui/main/MainWindow.h"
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

}  // namespace
