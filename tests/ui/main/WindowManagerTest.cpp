#include "ui/main/WindowManager.h"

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

TEST(WindowManager, ConfiguringAWindowPlacesRegistersAndShowsItAndClosesAnEarlierOne) {
    QWidget earlier;
    WindowManager::shared().registerMainWindow(&earlier);
    earlier.show();
    QWidget window;
    window.resize(200, 100);

    WindowManager::shared().configureWindow(&window);

    EXPECT_FALSE(earlier.isVisible());
    EXPECT_EQ(WindowManager::shared().mainWindow(), &window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), WindowManager::centredGeometry(WindowManager::kDefaultSize,
                                                                QGuiApplication::primaryScreen()->availableGeometry()));

    // Configuring the same window again leaves it in place.
    WindowManager::shared().configureWindow(&window);
    EXPECT_TRUE(window.isVisible());
}

TEST(WindowManager, ShowingTheMainWindowRestoresAndRaisesIt) {
    {
        QWidget gone;
        WindowManager::shared().registerMainWindow(&gone);
    }
    EXPECT_FALSE(WindowManager::shared().showMainWindow()) << "a destroyed window is no main window";

    QWidget window;
    WindowManager::shared().registerMainWindow(&window);
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    window.hide();

    EXPECT_TRUE(WindowManager::shared().showMainWindow());

    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    WindowManager::shared().registerMainWindow(nullptr);
}

}  // namespace
