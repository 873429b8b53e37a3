#include "support/ContrastRatio.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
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
    // Still running the old version: the strip's tooltip says the relaunch installs the new one.
    EXPECT_EQ(banner.toolTip(), QStringLiteral("Version 1.3 (13) is ready — click to install and relaunch"));

    LogCapture log;
    banner.click();
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(log.messages().isEmpty()) << "the banner installs without the controller's log line";
}

// The version reads on the green strip in both appearances, on the window and on the sidebar (plain green
// on its own tint came to 4.27:1, and ink at 4.6:1 drew its 10-pixel strokes at 4.37:1).
TEST(UpdateBanner, ItsVersionReadsOnTheStripInBothAppearances) {
    FakeClock clock;
    UpdateMonitor monitor(clock);
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        UpdateBanner banner(monitor);
        const QPalette& palette = banner.palette();
        const QColor strip = QVColors::withAlpha(QVColors::hue(QVColors::Hue::green, palette), UpdateBanner::kStripOpacity);
        for (const QColor& under : {palette.color(QPalette::Window), QVColors::sidebarBackground(palette)}) {
            EXPECT_GE(contrastRatio(banner.inkColour(), over(strip, under)), 5.4) << under.name().toStdString();
        }
        EXPECT_GT(banner.inkColour().saturation(), 60) << "still green";
    }
    Appearance::apply(QStringLiteral("light"));
}

}  // namespace
