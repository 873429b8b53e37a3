#include "indicators/MenuBarIconState.h"
#include "ui/TestViewEnvironment.h"
#include "ui/UiTestHelpers.h"
#include "ui/main/MenuBarActions.h"
#include "ui/main/MenuBarView.h"
#include "ui/main/TrayIcon.h"
#include "ui/window/MenuBarManager.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run inside scripts/test-session";
        ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }))
            << "the test session's tray (trayer) is not running";
        m_manager = std::make_unique<MenuBarManager>(m_env.defaults(), m_env.clock());
        ViewEnvironment environment = m_env.view();
        environment.menuBarManager = m_manager.get();
        m_actions = std::make_unique<MenuBarActions>(environment, m_env.menuServices());
    }

    static void clickAt(const QPoint& point) {
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is part of the test session's tools";
        QProcess::execute(xdotool, {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                                    QStringLiteral("click"), QStringLiteral("1")});
    }

    TestViewEnvironment m_env;
    MenuBarIconState m_iconState;
    std::unique_ptr<MenuBarManager> m_manager;
    std::unique_ptr<MenuBarActions> m_actions;
};

TEST_F(TrayIconTest, TheIconIsDockedWithAContextMenuOfTheSharedActions) {
    TrayIcon tray(m_iconState, *m_actions);
    QSystemTrayIcon* icon = tray.systemTrayIcon();

    ASSERT_TRUE(waitUntil([&] { return icon->geometry().isValid() && !icon->geometry().isEmpty(); }))
        << "the tray never took the icon";
    EXPECT_TRUE(icon->isVisible());
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_EQ(icon->contextMenu(), tray.contextMenu());
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Quelvox"));
    const QList<QAction*> menu = tray.contextMenu()->actions();
    for (QAction* shared : {m_actions->toggleRecorder(), m_actions->history(), m_actions->taskbarIcon(),
                            m_actions->launchAtLogin(), m_actions->quit()}) {
        EXPECT_TRUE(menu.contains(shared)) << shared->text().toStdString();
    }
}

TEST_F(TrayIconTest, ALeftClickOnTheIconOpensThePopupBesideIt) {
    TrayIcon tray(m_iconState, *m_actions);
    QList<bool> menuOpen;
    QObject::connect(&tray, &TrayIcon::menuOpenChanged, [&](bool open) { menuOpen << open; });
    QSystemTrayIcon* icon = tray.systemTrayIcon();
    ASSERT_TRUE(waitUntil([&] { return !icon->geometry().isEmpty(); }));
    runEventLoop(200);  // let the tray map the docked icon before clicking it

    const QRect iconArea = icon->geometry();
    clickAt(iconArea.center());

    ASSERT_TRUE(waitUntil([&] { return tray.popup() != nullptr && tray.popup()->isVisible(); }))
        << "clicked at " << iconArea.center().x() << "," << iconArea.center().y();
    const QRect popup = tray.popup()->frameGeometry();
    EXPECT_EQ(popup.width(), 300);
    // The test session's tray sits at the top right: the popup hangs below the icon, on the screen.
    EXPECT_GE(popup.top(), iconArea.bottom());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(popup)) << popup.x() << "," << popup.y();
    // The shortcuts are told, so that the popup gets its keys.
    EXPECT_EQ(menuOpen, QList<bool>{true});

    // A click elsewhere closes it.
    clickAt(QPoint(20, QGuiApplication::primaryScreen()->geometry().bottom() - 20));
    EXPECT_TRUE(waitUntil([&] { return !tray.popup()->isVisible(); }));
    EXPECT_EQ(menuOpen, (QList<bool>{true, false}));
}

}  // namespace
