#include "ui/window/WindowManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(WindowManager, CentresTheDefaultSizeInTheFreeAreaAndShrinksItToFit) {
    struct Case {
        const char* name;
        QRect available;
        QRect expected;
    };
    const Case cases[] = {
        {"laptop screen", QRect(0, 0, 1280, 800), QRect(165, 35, 950, 730)},
        {"panel on top", QRect(0, 32, 1920, 1048), QRect(485, 191, 950, 730)},
        {"second monitor to the right", QRect(1920, 0, 1920, 1080), QRect(2405, 175, 950, 730)},
        {"exactly the window", QRect(0, 0, 950, 730), QRect(0, 0, 950, 730)},
        {"odd leftover splits down", QRect(0, 0, 951, 731), QRect(0, 0, 950, 730)},
        {"too short: full height", QRect(0, 24, 1366, 700), QRect(208, 24, 950, 700)},
        {"too small both ways", QRect(10, 10, 800, 600), QRect(10, 10, 800, 600)},
        {"no area reported", QRect(), QRect(0, 0, 950, 730)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowManager::centredGeometry(WindowManager::kDefaultSize, c.available), c.expected) << c.name;
    }
}

TEST(WindowManager, ConfiguringGivesTheWindowItsLookPlaceAndIdentifier) {
    QWidget window;
    window.resize(200, 100);
    window.setWindowTitle(QStringLiteral("something else"));

    WindowManager::shared().configureWindow(&window);

    EXPECT_EQ(WindowManager::shared().mainWindow(), &window);
    EXPECT_EQ(WindowManager::identifier(&window), WindowManager::mainWindowIdentifier);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quelvox"));
    EXPECT_TRUE(window.isVisible());
    const Qt::WindowFlags flags = window.windowFlags();
    for (const Qt::WindowType hint :
         {Qt::WindowTitleHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint}) {
        EXPECT_TRUE(flags.testFlag(hint)) << hint;
    }
    EXPECT_EQ(window.geometry(), WindowManager::centredGeometry(WindowManager::kDefaultSize,
                                                                QGuiApplication::primaryScreen()->availableGeometry()));

    // Configuring the main window again applies the size and place again.
    window.setGeometry(10, 10, 400, 300);
    WindowManager::shared().configureWindow(&window);
    EXPECT_EQ(window.size(), QSize(950, 730));
    EXPECT_TRUE(window.isVisible());

    // A second window is closed and the main one comes forward; the second gets no identifier.
    QWidget second;
    second.show();
    window.hide();
    WindowManager::shared().configureWindow(&second);
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(WindowManager::identifier(&second).isEmpty());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(WindowManager::shared().mainWindow(), &window);
}

TEST(WindowManager, AMainWindowIsFoundAgainByItsIdentifier) {
    {
        QWidget gone;
        WindowManager::shared().registerMainWindowIfNeeded(&gone);
    }
    EXPECT_EQ(WindowManager::shared().showMainWindow(), nullptr) << "a destroyed window is no main window";
    EXPECT_EQ(WindowManager::shared().resolveMainWindow(), nullptr);

    QWidget window;
    WindowManager::shared().registerMainWindowIfNeeded(&window);
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    window.hide();

    EXPECT_EQ(WindowManager::shared().showMainWindow(), &window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

}  // namespace
