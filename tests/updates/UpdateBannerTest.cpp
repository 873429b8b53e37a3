#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "updates/UpdateBanner.h"
#include "updates/UpdateMonitor.h"

#include <QWidget>

#include <gtest/gtest.h>

// The sidebar's strip for a staged update: absent until one is staged, then its version, and a click
// that installs it without going through the controller.

namespace {

TEST(UpdateBanner, AppearsForAStagedUpdateAndInstallsItWhenClicked) {
    FakeClock clock;
    UpdateMonitor monitor(clock);
    QWidget sidebar;
    auto& banner = *new UpdateBanner(monitor, &sidebar);
    sidebar.show();
    EXPECT_FALSE(banner.isVisible());

    UpdateItem item;
    item.displayVersion = QStringLiteral("1.3");
    item.version = QStringLiteral("13");
    int installs = 0;
    monitor.willInstallUpdateOnQuit(item, [&] { ++installs; });
    FakeClock::flushQueuedWork();
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.versionText(), QStringLiteral("Updated to 1.3 (13)"));

    LogCapture log;
    banner.click();
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(log.messages().isEmpty()) << "the banner installs without the controller's log line";
}

}  // namespace
