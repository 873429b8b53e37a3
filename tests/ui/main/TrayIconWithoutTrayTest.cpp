#include "indicators/MenuBarIconState.h"
#include "platform/UserDefaults.h"
#include "ui/main/MenuBarManager.h"
#include "ui/main/MenuBarView.h"
#include "ui/main/TrayIcon.h"

#include <QSystemTrayIcon>
#include <QTemporaryDir>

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
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    MenuBarIconState iconState;
    MenuBarManager manager(defaults);

    const auto previous = qInstallMessageHandler(capture);
    TrayIcon first(iconState, manager);
    TrayIcon second(iconState, manager);
    qInstallMessageHandler(previous);

    EXPECT_EQ(g_trayWarnings, 1);
    EXPECT_TRUE(first.systemTrayIcon()->isVisible());
    EXPECT_EQ(first.systemTrayIcon()->contextMenu(), first.menu());
    EXPECT_FALSE(first.systemTrayIcon()->icon().isNull());
}

}  // namespace
