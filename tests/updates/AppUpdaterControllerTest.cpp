#include "updates/AppUpdaterController.h"
#include "updates/CheckForUpdatesAction.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

QStringList g_logged;
void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QString::fromUtf8(context.category).startsWith(QStringLiteral("com.quelvox.app.AppUpdaterController"))) {
        g_logged.push_back(message);
    }
}

TEST(AppUpdaterController, StartsOnFirstUseOnlyAndOffersNoCheckYet) {
    g_logged.clear();
    const auto previous = qInstallMessageHandler(capture);
    AppUpdaterController& first = AppUpdaterController::shared();
    AppUpdaterController& second = AppUpdaterController::shared();
    qInstallMessageHandler(previous);

    EXPECT_EQ(&first, &second);
    ASSERT_EQ(g_logged.size(), 1) << g_logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(g_logged.front().contains(QStringLiteral("updater started")));
    EXPECT_FALSE(first.canCheckForUpdates());
}

TEST(AppUpdaterController, CheckForUpdatesCommandFollowsTheUpdater) {
    CheckForUpdatesAction action;

    EXPECT_EQ(action.text(), QStringLiteral("Check for Updates…"));
    EXPECT_EQ(action.isEnabled(), AppUpdaterController::shared().canCheckForUpdates());

    g_logged.clear();
    const auto previous = qInstallMessageHandler(capture);
    AppUpdaterController::shared().checkForUpdates();
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_logged.size(), 1) << "a request while checks are unavailable is noted and dropped";
}

}  // namespace
