/*
 * Runs VersionBadge on a real controller and monitor, with the update framework and the clock
 * faked. News enters through the framework's delegate and, once flushQueuedWork() has run, shows
 * in the badge's tooltip and colours. In the other direction, clicks and showings are read from
 * the fake's counts of interactive and silent checks, or from the install callback. The main
 * bundle and the appearance are shared by the whole process, so the tests that change them put
 * them back.
 */
#include "platform/base/BundleInfo.h"
#include "support/ContrastRatio.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/FakeUpdateFramework.h"
#include "support/TaskResult.h"
#include "ui/common/Appearance.h"
#include "updates/AppUpdaterController.h"
#include "updates/UpdateDialogs.h"
#include "updates/UpdateWindow.h"
#include "updates/UpdateMonitor.h"
#include "updates/VersionBadge.h"

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

// The version capsule: its text from the bundle, its tooltip and colour from the update state, what a
// click does, and the launch's one silent check when it is first shown.

namespace {

// Takes the display version first and the build second: "1.2" and "12" read as "1.2 (12)". The
// other fields keep their defaults, since the badge's texts need only these two.
UpdateItem releaseItem(const QString& display, const QString& version) {
    UpdateItem item;
    item.displayVersion = display;
    item.version = version;
    return item;
}

// Googletest builds a new fixture for each test, so each starts with a controller that has not yet
// made its silent check and a monitor that knows of no release.
class VersionBadgeTest : public ::testing::Test {
protected:
    // Runs even when an assertion has ended the test early, so a replaced bundle does not reach
    // the next test.
    void TearDown() override { BundleInfo::restoreMain(); }

    // The centre is sure to lie on the capsule; a corner of the widget's rectangle is not.
    void click(VersionBadge& badge) { QTest::mouseClick(&badge, Qt::LeftButton, {}, badge.rect().center()); }

    // The order matters: the controller is built from the three members above it, and as the last
    // one declared it is destroyed first, while they still exist.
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
    // versionText() is static and reads the main bundle, so no badge is needed; each missing part
    // gets its own question mark.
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

// The badge does not start the download itself: a click on a found release goes through the same
// interactive check as one with nothing found.
TEST_F(VersionBadgeTest, AnAvailableUpdateIsDownloadedThroughACheck) {
    VersionBadge badge(m_controller);
    badge.show();
    m_framework.delegate().didFindValidUpdate(releaseItem("1.2", "12"));
    // The delegate's news is passed on through queued work, so the tooltip is read only after the
    // queue has run.
    FakeClock::flushQueuedWork();
    EXPECT_EQ(badge.toolTip(), QStringLiteral("Version 1.2 (12) is available — click to download it"));
    click(badge);
    EXPECT_EQ(m_framework.interactiveChecks, 1);
}

// Here the click runs the install callback that came with the staged release, and must not start a
// check besides.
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

// A release reads alike on the badge, in the status line and in the updater's windows, whether or not the
// feed gives it a short version besides its build (then the build alone, not "58 (58)").
TEST_F(VersionBadgeTest, AReleaseReadsAlikeOnTheBadgeAndInTheUpdateWindows) {
    const struct {
        const char* name;
        const char* display;  // the feed's short version, or the build where the feed has none
        const char* version;
        QString shown;
    } cases[] = {
        {"with a short version", "1.4.2", "58", QStringLiteral("1.4.2 (58)")},
        {"without a short version", "58", "58", QStringLiteral("58")},
    };
    // Each row has its own framework, monitor and controller, so the release staged in the first
    // row cannot colour the second; only the clock is shared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateItem item = releaseItem(QString::fromUtf8(c.display), QString::fromUtf8(c.version));
        FakeUpdateFramework framework;
        UpdateMonitor monitor{m_clock};
        AppUpdaterController controller{framework, monitor, m_clock};
        VersionBadge badge(controller);
        badge.show();
        UpdateDialogs dialogs;

        framework.delegate().didFindValidUpdate(item);
        FakeClock::flushQueuedWork();
        EXPECT_EQ(badge.toolTip(), QStringLiteral("Version %1 is available — click to download it").arg(c.shown));
        EXPECT_EQ(monitor.statusLine(), QStringLiteral("Version %1 available").arg(c.shown));
        dialogs.showDownloading(item, {});
        ASSERT_NE(dialogs.window(), nullptr);
        EXPECT_EQ(dialogs.window()->heading(), QStringLiteral("Downloading Quelvox %1…").arg(c.shown));

        // The same release now moves from found to staged, so the tooltip and the status line must
        // both change their wording but keep the version's form.
        framework.delegate().willInstallUpdateOnQuit(item, [] {});
        FakeClock::flushQueuedWork();
        EXPECT_EQ(badge.toolTip(), QStringLiteral("Version %1 is ready — click to install and relaunch").arg(c.shown));
        EXPECT_EQ(monitor.statusLine(), QStringLiteral("Version %1 ready — relaunch to install").arg(c.shown));
        auto answer = startTask(dialogs.askReadyToInstall(item));
        ASSERT_NE(dialogs.window(), nullptr);
        EXPECT_EQ(dialogs.window()->heading(), QStringLiteral("Quelvox %1 is ready to install").arg(c.shown));
        // Dismissing must also settle the open question, or the started task would still be
        // waiting when the dialogs are destroyed; which answer it gives is not checked.
        dialogs.dismiss();
        ASSERT_TRUE(eventually([&] { return answer->has_value(); }));
    }
}

// A showing while the updater is busy must not use up the launch's one check, or no later showing
// would make it.
TEST_F(VersionBadgeTest, OneSilentCheckPerLaunchOnceTheUpdaterIsFree) {
    m_framework.busy = true;
    VersionBadge wizardBadge(m_controller);
    wizardBadge.show();
    EXPECT_EQ(m_framework.silentChecks, 0) << "a busy updater is left alone";
    EXPECT_FALSE(m_controller.hasProbedThisLaunch());

    m_framework.busy = false;
    // Hidden first, because show() on a widget already visible brings no new show event.
    wizardBadge.hide();
    wizardBadge.show();
    EXPECT_EQ(m_framework.silentChecks, 1) << "the next showing checks";

    // The second badge shares the controller, which remembers the check; a memory kept in each
    // badge would let this one check again.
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
    // The point is inside the widget's rectangle and the click is sent straight to the widget, so
    // the count stays 0 only if the capsule's shape is respected.
    QTest::mouseClick(&badge, Qt::LeftButton, {}, QPoint(1, 1));  // beside the rounded end
    EXPECT_EQ(m_framework.interactiveChecks, 0);
}

// A found release and a staged one are told apart at a glance (they once drew the same orange capsule),
// and the letters read on the capsule's tint in both appearances, at rest and under the pointer (the tint
// took the orange to 4.48:1 on the light window).
TEST_F(VersionBadgeTest, AFoundAndAStagedUpdateLookDifferentAndTheirVersionReads) {
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        FakeUpdateFramework foundFramework;
        UpdateMonitor foundMonitor{m_clock};
        AppUpdaterController found{foundFramework, foundMonitor, m_clock};
        foundFramework.delegate().didFindValidUpdate(releaseItem("1.2", "12"));
        // The fixture's own controller plays the staged side: the release is found, then staged,
        // and the later state must win.
        m_framework.delegate().didFindValidUpdate(releaseItem("1.2", "12"));
        m_framework.delegate().willInstallUpdateOnQuit(releaseItem("1.2", "12"), [] {});
        FakeClock::flushQueuedWork();

        QWidget window;
        window.setAutoFillBackground(true);
        auto* foundBadge = new VersionBadge(found, &window);
        auto* stagedBadge = new VersionBadge(m_controller, &window);
        // There is no layout, so without the move both badges would lie at the window's origin.
        stagedBadge->move(0, 40);
        window.show();
        // At rest comes first, since no leave event is sent to undo the hover.
        for (bool hovered : {false, true}) {
            SCOPED_TRACE(hovered ? "under the pointer" : "at rest");
            if (hovered) {
                for (VersionBadge* badge : {foundBadge, stagedBadge}) {
                    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
                    QCoreApplication::sendEvent(badge, &enter);
                    // The hover colour fades in, so the colours are measured only once the fade is
                    // complete.
                    ASSERT_TRUE(eventually([&] { return badge->hoverProgress() == 1.0; }));
                }
            }
            const QColor surface = window.palette().color(QPalette::Window);
            for (VersionBadge* badge : {foundBadge, stagedBadge}) {
                // The fill is laid over the window's colour first, as contrast has to be measured
                // against what is seen behind the letters.
                const QColor plate = over(badge->fillColour(), surface);
                EXPECT_GE(contrastRatio(badge->inkColour(), plate), 4.5) << badge->toolTip().toStdString();
                // As drawn: the strongest pixel of the letters against the capsule's middle.
                const QImage picture = badge->grab().toImage();
                // Cuts the badge's height off each end, which drops the rounded ends, and 4 off
                // top and bottom, which drops the edge: a badge 24 high leaves 16 rows.
                const QRect letters = imagePixels(picture, badge->rect().adjusted(badge->height(), 4, -badge->height(), -4));
                EXPECT_GE(strongestContrast(picture, letters), 4.5) << badge->toolTip().toStdString();
            }
            const int foundHue = foundBadge->inkColour().hslHue();
            const int stagedHue = stagedBadge->inkColour().hslHue();
            // Hues are degrees on the colour wheel: 30 and 120 would be 90 apart and pass, two
            // shades of one colour would not.
            EXPECT_GE(std::abs(foundHue - stagedHue), 60) << "orange " << foundHue << ", green " << stagedHue;
        }
    }
    // The appearance outlives the test, so later ones get the light look back.
    Appearance::apply(QStringLiteral("light"));
}

}  // namespace
