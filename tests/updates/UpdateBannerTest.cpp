#include "support/ContrastRatio.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "ui/ApplicationFont.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "updates/UpdateBanner.h"
#include "updates/UpdateMonitor.h"

#include <QImage>
#include <QVBoxLayout>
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
    // Still running the old version: the strip says the new one waits for the relaunch, as the tray does,
    // never that it is installed.
    EXPECT_EQ(banner.versionText(), QStringLiteral("Version 1.3 (13) ready — relaunch to install"));
    EXPECT_EQ(banner.versionText(), monitor.statusLine());
    EXPECT_EQ(banner.toolTip(), QStringLiteral("Version 1.3 (13) is ready — click to install and relaunch"));

    LogCapture log;
    banner.click();
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(log.messages().isEmpty()) << "the banner installs without the controller's log line";
}

// In the narrowest and widest sidebar, at the design's font and a larger desktop font, the strip grows
// to hold its whole line: nothing is cut, and the Relaunch pill sits beside no word it could crowd.
TEST(UpdateBanner, GrowsToHoldItsWordsAtEverySidebarWidthAndFont) {
    FakeClock clock;
    UpdateMonitor monitor(clock);
    UpdateItem item;
    item.displayVersion = QStringLiteral("10.12.3");
    item.version = QStringLiteral("1204");
    monitor.willInstallUpdateOnQuit(item, [] {});
    FakeClock::flushQueuedWork();

    const struct {
        int sidebarWidth;
        int fontPixels;
    } cases[] = {{180, 13}, {260, 13}, {180, 16}, {260, 16}, {180, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sidebarWidth << " px wide at " << c.fontPixels << " px");
        ApplicationFont font;
        ApplicationFont::setPixels(c.fontPixels);
        QWidget sidebar;
        auto* column = new QVBoxLayout(&sidebar);
        column->setContentsMargins(0, 0, 0, 0);
        auto* banner = new UpdateBanner(monitor, &sidebar);
        column->addWidget(banner);
        column->addStretch();
        sidebar.resize(c.sidebarWidth, 600);
        sidebar.show();
        QCoreApplication::processEvents();

        const QList<TextLabel*> labels = banner->findChildren<TextLabel*>();
        ASSERT_EQ(labels.size(), 2);
        const TextLabel* words = labels[0]->text() == QStringLiteral("Relaunch") ? labels[1] : labels[0];
        const TextLabel* relaunch = words == labels[0] ? labels[1] : labels[0];
        EXPECT_GE(words->height(), words->heightForWidth(words->width())) << "the line is cut";
        EXPECT_TRUE(banner->rect().contains(words->geometry()));
        EXPECT_TRUE(banner->rect().contains(relaunch->geometry()));
        EXPECT_GE(relaunch->width(), relaunch->sizeHint().width()) << "the pill is squeezed";
        EXPECT_FALSE(relaunch->geometry().intersects(words->geometry()));
    }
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
        const QColor strip =
            QVColors::withAlpha(QVColors::hue(QVColors::Hue::green, palette), UpdateBanner::kStripOpacity);
        for (const QColor& under : {palette.color(QPalette::Window), QVColors::sidebarBackground(palette)}) {
            EXPECT_GE(contrastRatio(banner.inkColour(), over(strip, under)), 5.4) << under.name().toStdString();
        }
        EXPECT_GT(banner.inkColour().saturation(), 60) << "still green";
    }
    Appearance::apply(QStringLiteral("light"));
}

// The Relaunch pill shows as a button on the strip in both appearances: its edge stands out from the strip
// beside it by the 3:1 a control needs (its tint alone came to 1.22:1 in light).
TEST(UpdateBanner, TheRelaunchPillsEdgeStandsOutFromTheStripInBothAppearances) {
    FakeClock clock;
    UpdateMonitor monitor(clock);
    UpdateItem item;
    item.displayVersion = QStringLiteral("0.2.0");
    item.version = QStringLiteral("2");
    monitor.willInstallUpdateOnQuit(item, [] {});
    FakeClock::flushQueuedWork();
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        QWidget sidebar;
        auto* column = new QVBoxLayout(&sidebar);
        column->setContentsMargins(0, 0, 0, 0);
        auto* banner = new UpdateBanner(monitor, &sidebar);
        column->addWidget(banner);
        column->addStretch();
        sidebar.resize(200, 300);
        sidebar.show();
        QCoreApplication::processEvents();
        const TextLabel* relaunch = nullptr;
        for (TextLabel* label : banner->findChildren<TextLabel*>()) {
            if (label->text() == QStringLiteral("Relaunch")) {
                relaunch = label;
            }
        }
        ASSERT_NE(relaunch, nullptr);
        const QImage image = sidebar.grab().toImage();
        const QRect pill = relaunch->geometry().translated(banner->pos());
        const int middle = pill.center().y();
        const QColor edge = image.pixelColor(pill.left(), middle);
        const QColor strip = image.pixelColor(pill.left() - 3, middle);
        EXPECT_GE(contrastRatio(edge, strip), 3.0) << edge.name().toStdString() << " on " << strip.name().toStdString();
    }
    Appearance::apply(QStringLiteral("light"));
}

}  // namespace
