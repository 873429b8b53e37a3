#include "indicators/MenuBarIconState.h"
#include "platform/UserDefaults.h"
#include "ui/UiTestHelpers.h"
#include "ui/main/MenuBarManager.h"
#include "ui/main/MenuBarView.h"
#include "ui/main/TrayIcon.h"
#include "ui/main/WindowManager.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run inside scripts/test-session";
        ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }))
            << "the test session's tray (trayer) is not running";
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { WindowManager::shared().registerMainWindow(nullptr); }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    MenuBarIconState m_iconState;
    MenuBarManager m_manager{m_defaults};
};

TEST_F(TrayIconTest, TheIconIsDockedInTheTrayWithItsMenu) {
    TrayIcon tray(m_iconState, m_manager);
    QSystemTrayIcon* icon = tray.systemTrayIcon();

    ASSERT_TRUE(waitUntil([&] { return icon->geometry().isValid() && !icon->geometry().isEmpty(); }))
        << "the tray never took the icon";
    EXPECT_TRUE(icon->isVisible());
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_EQ(icon->contextMenu(), tray.menu());
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Quelvox"));
}

TEST_F(TrayIconTest, ALeftClickOnTheIconOpensTheMainWindow) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is part of the test session's tools";
    QWidget window;
    window.resize(300, 200);
    WindowManager::shared().registerMainWindow(&window);
    TrayIcon tray(m_iconState, m_manager);
    QSystemTrayIcon* icon = tray.systemTrayIcon();
    ASSERT_TRUE(waitUntil([&] { return !icon->geometry().isEmpty(); }));
    runEventLoop(200);  // let the tray map the docked icon before clicking it

    const QPoint centre = icon->geometry().center();
    QProcess::execute(xdotool, {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                                QStringLiteral("click"), QStringLiteral("1")});

    EXPECT_TRUE(waitUntil([&] { return window.isVisible(); })) << "clicked at " << centre.x() << "," << centre.y();
}

}  // namespace
