#include "indicators/MenuBarIconState.h"
#include "ui/TestViewEnvironment.h"
#include "ui/main/MenuBarActions.h"
#include "ui/main/TrayIcon.h"

#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace {

int g_trayWarnings = 0;
void capture(QtMsgType type, const QMessageLogContext& context, const QString&) {
    if (type == QtWarningMsg && QString::fromUtf8(context.category) == QStringLiteral("com.quelvox.app.TrayIcon")) {
        ++g_trayWarnings;
    }
}

TEST(TrayIconWithoutTray, SaysSoOnceAndKeepsTheIconReadyForATrayToAppear) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    TestViewEnvironment env;
    MenuBarActions actions(env.view(), env.menuServices());
    MenuBarIconState iconState;

    const auto previous = qInstallMessageHandler(capture);
    TrayIcon first(iconState, actions);
    TrayIcon second(iconState, actions);
    qInstallMessageHandler(previous);

    EXPECT_EQ(g_trayWarnings, 1);
    EXPECT_TRUE(first.systemTrayIcon()->isVisible());
    EXPECT_EQ(first.systemTrayIcon()->contextMenu(), first.contextMenu());
    EXPECT_FALSE(first.systemTrayIcon()->icon().isNull());
}

}  // namespace
