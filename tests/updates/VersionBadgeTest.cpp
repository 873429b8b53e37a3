#include "platform/base/BundleInfo.h"
#include "support/FakeClock.h"
#include "support/FakeUpdateFramework.h"
#include "updates/AppUpdaterController.h"
#include "updates/UpdateMonitor.h"
#include "updates/VersionBadge.h"

#include <QTest>

#include <gtest/gtest.h>

// The version capsule: its text from the bundle, its tooltip and colour from the update state, what a
// click does, and the launch's one silent check when it is first shown.

namespace {

UpdateItem releaseItem(const QString& display, const QString& version) {
    UpdateItem item;
    item.displayVersion = display;
    item.version = version;
    return item;
}

class VersionBadgeTest : public ::testing::Test {
protected:
    void TearDown() override { BundleInfo::restoreMain(); }

    void click(VersionBadge& badge) { QTest::mouseClick(&badge, Qt::LeftButton, {}, badge.rect().center()); }

    FakeClock m_clock;
    FakeUpdateFramework m_framework;
    UpdateMonitor m_monitor{m_clock};
    AppUpdaterController m_controller{m_framework, m_monitor, m_clock};
};

TEST_F(VersionBadgeTest, ShowsTheBundlesVersionAndAQuestionMarkForWhatItLacks) {
    const struct {
        std::optional<QString> version;
        std::optional<QString> build;
        QString text;
    } cases[] = {
        {QStringLiteral("2.1"), QStringLiteral("57"), QStringLiteral("v2.1 (57)")},
        {std::nullopt, std::nullopt, QStringLiteral("v? (?)")},
        {QStringLiteral("2.1"), std::nullopt, QStringLiteral("v2.1 (?)")},
    };
    for (const auto& c : cases) {
        BundleInfo bundle;
        bundle.shortVersion = c.version;
        bundle.buildNumber = c.build;
        BundleInfo::replaceMain(bundle);
        EXPECT_EQ(VersionBadge::versionText(), c.text);
    }
}

TEST_F(VersionBadgeTest, BeforeAnyCheckAClickChecks) {
    VersionBadge badge(m_controller);
    badge.show();
    EXPECT_EQ(badge.toolTip(), QStringLiteral("Click to check for updates"));
    click(badge);
    EXPECT_EQ(m_framework.interactiveChecks, 1);
}

TEST_F(VersionBadgeTest, AnAvailableUpdateIsDownloadedThroughACheck) {
    VersionBadge badge(m_controller);
    badge.show();
    m_framework.delegate().didFindValidUpdate(releaseItem("1.2", "12"));
    FakeClock::flushQueuedWork();
    EXPECT_EQ(badge.toolTip(), QStringLiteral("Version 1.2 is available — click to download it"));
    click(badge);
    EXPECT_EQ(m_framework.interactiveChecks, 1);
}

TEST_F(VersionBadgeTest, AStagedUpdateIsInstalledByAClick) {
    VersionBadge badge(m_controller);
    badge.show();
    int installs = 0;
    m_framework.delegate().willInstallUpdateOnQuit(releaseItem("1.3", "13"), [&] { ++installs; });
    FakeClock::flushQueuedWork();
    EXPECT_EQ(badge.toolTip(), QStringLiteral("Version 1.3 (13) is ready — click to install and relaunch"));
    click(badge);
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(m_framework.interactiveChecks, 0);
}

TEST_F(VersionBadgeTest, OneSilentCheckPerLaunchOnceTheUpdaterIsFree) {
    m_framework.busy = true;
    VersionBadge wizardBadge(m_controller);
    wizardBadge.show();
    EXPECT_EQ(m_framework.silentChecks, 0) << "a busy updater is left alone";
    EXPECT_FALSE(m_controller.hasProbedThisLaunch());

    m_framework.busy = false;
    wizardBadge.hide();
    wizardBadge.show();
    EXPECT_EQ(m_framework.silentChecks, 1) << "the next showing checks";

    VersionBadge windowBadge(m_controller);
    windowBadge.show();
    wizardBadge.hide();
    wizardBadge.show();
    EXPECT_EQ(m_framework.silentChecks, 1);
    EXPECT_FALSE(m_monitor.isChecking()) << "the silent check shows no checking line";
}

TEST_F(VersionBadgeTest, OnlyTheCapsuleTakesClicks) {
    VersionBadge badge(m_controller);
    badge.show();
    QTest::mouseClick(&badge, Qt::LeftButton, {}, QPoint(1, 1));  // beside the rounded end
    EXPECT_EQ(m_framework.interactiveChecks, 0);
}

}  // namespace
