#include "support/FakeClock.h"
#include "support/FakeUpdateFramework.h"
#include "support/LogCapture.h"
#include "support/RecordingToasts.h"
#include "updates/AppUpdaterController.h"
#include "updates/CheckForUpdatesAction.h"
#include "updates/UpdateMonitor.h"

#include <gtest/gtest.h>

// The update state the menus and badges read, and the check the user asks for: at once, queued behind
// a busy updater for up to eight seconds, or not at all without a feed.

namespace {

UpdateItem release(const QString& display, const QString& version) {
    UpdateItem item;
    item.displayVersion = display;
    item.version = version;
    return item;
}

class AppUpdaterControllerTest : public ::testing::Test {
protected:
    // Lets the monitor's queued state changes land.
    static void settle() { FakeClock::flushQueuedWork(); }

    QStringList updaterLog() const {
        QStringList lines;
        for (const QString& line : m_log.linesOf(QStringLiteral("Updater"))) {
            lines << line.section(QStringLiteral(": "), 1);
        }
        return lines;
    }

    FakeClock m_clock;
    FakeUpdateFramework m_framework;
    UpdateMonitor m_monitor{m_clock};
    RecordingToasts m_toasts;
    LogCapture m_log;
    AppUpdaterController m_controller{m_framework, m_monitor, m_clock, &m_toasts};
};

TEST_F(AppUpdaterControllerTest, StartsTheUpdaterWithTheMonitorAsItsDelegate) {
    EXPECT_EQ(m_framework.starts, 1);
    EXPECT_EQ(&m_framework.delegate(), &m_monitor);
}

TEST_F(AppUpdaterControllerTest, TheStatusLineFollowsTheCallbacks) {
    using Step = std::function<void(UpdaterDelegate&, UpdateMonitor&)>;
    const Step found = [](UpdaterDelegate& d, UpdateMonitor&) { d.didFindValidUpdate(release("1.2", "12")); };
    const Step notFound = [](UpdaterDelegate& d, UpdateMonitor&) { d.didNotFindUpdate(); };
    const Step aborted = [](UpdaterDelegate& d, UpdateMonitor&) { d.didAbortWithError({}); };
    const Step staged = [](UpdaterDelegate& d, UpdateMonitor&) {
        d.willInstallUpdateOnQuit(release("1.3", "13"), [] {});
    };
    const Step checking = [](UpdaterDelegate&, UpdateMonitor& m) { m.setIsChecking(true); };
    const struct {
        const char* name;
        std::vector<Step> steps;
        QString line;
        bool available;
    } cases[] = {
        {"before any check", {}, QString(), false},
        {"nothing found", {notFound}, QStringLiteral("You're up to date!"), false},
        {"found", {found}, QStringLiteral("Version 1.2 (12) available"), true},
        {"found, then nothing", {found, notFound}, QStringLiteral("You're up to date!"), false},
        {"an aborted first check", {aborted}, QString(), false},
        {"staged while one is available",
         {found, staged},
         QStringLiteral("Version 1.3 (13) ready \u2014 relaunch to install"),
         true},
        {"checking wins over both", {found, staged, checking}, QStringLiteral("Checking…"), true},
        {"a result ends the checking", {checking, notFound}, QStringLiteral("You're up to date!"), false},
        {"an abort ends the checking", {checking, aborted}, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUpdateFramework framework;
        UpdateMonitor monitor(m_clock);
        AppUpdaterController controller(framework, monitor, m_clock, &m_toasts);
        for (const Step& step : c.steps) {
            step(framework.delegate(), monitor);
            settle();
        }
        EXPECT_EQ(monitor.statusLine(), c.line);
        EXPECT_EQ(monitor.updateAvailable(), c.available);
    }
}

TEST_F(AppUpdaterControllerTest, ANewerCheckKeepsTheVersionFoundBeforeAndTheTimeOfTheLastCompletedCheck) {
    m_framework.delegate().didFindValidUpdate(release("1.2", "12"));
    settle();
    const QDateTime firstCheck = m_clock.wallNow();
    EXPECT_EQ(m_monitor.lastCheckDate(), firstCheck);
    m_clock.advanceSeconds(60);
    m_framework.delegate().didNotFindUpdate();
    m_framework.delegate().didAbortWithError({});
    settle();
    EXPECT_EQ(m_monitor.latestVersionFound(), QStringLiteral("1.2 (12)"));
    EXPECT_EQ(m_monitor.lastCheckDate(), firstCheck.addSecs(60)) << "an aborted check completes nothing";
}

TEST_F(AppUpdaterControllerTest, TheStagedUpdateAnswersAtOnceAndItsStateFollowsOnTheNextTurn) {
    int installs = 0;
    EXPECT_TRUE(m_framework.delegate().willInstallUpdateOnQuit(release("1.3", "13"), [&] { ++installs; }));
    EXPECT_FALSE(m_monitor.hasPendingUpdate());
    settle();
    EXPECT_TRUE(m_monitor.hasPendingUpdate());
    EXPECT_EQ(m_monitor.pendingVersion(), QStringLiteral("1.3 (13)"));

    m_controller.updateAction();
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(m_framework.interactiveChecks, 0);
    EXPECT_TRUE(updaterLog().contains(QStringLiteral("Update action: installing the pending update and relaunching")));
}

TEST_F(AppUpdaterControllerTest, TheUpdateActionChecksWhenNothingIsStaged) {
    m_framework.delegate().didFindValidUpdate(release("1.2", "12"));
    settle();
    m_controller.updateAction();
    EXPECT_EQ(m_framework.interactiveChecks, 1) << "an available update is downloaded through a check";
    EXPECT_TRUE(m_monitor.isChecking());
    EXPECT_EQ(updaterLog(), QStringList{QStringLiteral("Update check starting")});
}

TEST_F(AppUpdaterControllerTest, AQueuedCheckStartsOnceTheUpdaterIsFree) {
    m_framework.setBusy(true);
    m_controller.checkForUpdates();
    m_controller.checkForUpdates();
    EXPECT_TRUE(m_monitor.isChecking());
    EXPECT_TRUE(m_controller.isWaitingForSession());
    EXPECT_EQ(updaterLog().count(QStringLiteral("Update check queued - another update session is in progress")), 2);

    m_clock.advanceSeconds(1.0);
    EXPECT_EQ(m_framework.interactiveChecks, 0);
    m_framework.setBusy(false);
    m_clock.advanceSeconds(0.2);
    EXPECT_EQ(m_framework.interactiveChecks, 1) << "one waiting task for both requests";
    EXPECT_FALSE(m_controller.isWaitingForSession());
    EXPECT_TRUE(updaterLog().contains(QStringLiteral("Update check starting (queued behind an in-flight session)")));
    m_clock.advanceSeconds(10);
    EXPECT_EQ(m_framework.interactiveChecks, 1);
    EXPECT_TRUE(m_toasts.shown.empty());
}

TEST_F(AppUpdaterControllerTest, AnUpdaterBusyForEightSecondsEndsTheWaitWithANote) {
    m_framework.setBusy(true);
    m_controller.checkForUpdates();
    m_framework.canCheckReads = 0;
    m_clock.advanceSeconds(7.9);
    EXPECT_TRUE(m_monitor.isChecking());
    EXPECT_TRUE(m_toasts.shown.empty());
    m_clock.advanceSeconds(0.2);

    EXPECT_EQ(m_framework.canCheckReads, 40) << "one look every 0.2 s until the deadline";
    EXPECT_EQ(m_framework.interactiveChecks, 0);
    EXPECT_FALSE(m_monitor.isChecking());
    EXPECT_FALSE(m_controller.isWaitingForSession());
    ASSERT_EQ(m_toasts.shown.size(), 1u);
    EXPECT_EQ(m_toasts.shown[0].message, QStringLiteral("Still checking for updates \u2014 try again in a moment."));
    EXPECT_EQ(m_toasts.shown[0].type, NotificationType::info);
    EXPECT_EQ(m_toasts.shown[0].seconds, 4.0);
    EXPECT_TRUE(updaterLog().contains(QStringLiteral("Update check gave up after 8s - session still in progress")));

    m_clock.advanceSeconds(30);
    EXPECT_EQ(m_framework.canCheckReads, 40) << "nothing is retried until the user asks again";
}

TEST_F(AppUpdaterControllerTest, ASilentResultWhileAQueuedCheckWaitsEndsTheCheckingLine) {
    m_framework.setBusy(true);
    m_controller.checkForUpdates();
    EXPECT_EQ(m_monitor.statusLine(), QStringLiteral("Checking…"));
    m_framework.delegate().didNotFindUpdate();  // the silent check that kept the updater busy
    m_framework.setBusy(false);
    m_clock.advanceSeconds(0.2);

    EXPECT_EQ(m_framework.interactiveChecks, 1);
    EXPECT_FALSE(m_monitor.isChecking()) << "the queued start does not set the checking state again";
    EXPECT_EQ(m_monitor.statusLine(), QStringLiteral("You're up to date!"));
}

TEST_F(AppUpdaterControllerTest, ADirectCheckLeavesAWaitingTaskToCarryOn) {
    m_framework.setBusy(true);
    m_controller.checkForUpdates();
    m_framework.setBusy(false);
    m_controller.checkForUpdates();  // between two looks of the waiting task
    EXPECT_EQ(m_framework.interactiveChecks, 1);
    m_framework.setBusy(true);  // that check runs now
    m_clock.advanceSeconds(8.0);
    EXPECT_EQ(m_framework.interactiveChecks, 1);
    EXPECT_FALSE(m_monitor.isChecking());
    EXPECT_EQ(m_toasts.shown.size(), 1u);
}

TEST_F(AppUpdaterControllerTest, WithoutAFeedACheckIsOnlyNoted) {
    m_framework.feed = false;
    m_controller.checkForUpdates();
    m_controller.updateAction();
    m_clock.advanceSeconds(10);

    EXPECT_EQ(m_framework.interactiveChecks, 0);
    EXPECT_FALSE(m_monitor.isChecking());
    EXPECT_FALSE(m_controller.isWaitingForSession());
    EXPECT_TRUE(m_toasts.shown.empty());
    EXPECT_EQ(updaterLog().size(), 2);
    EXPECT_EQ(m_monitor.statusLine(), QString());
}

TEST_F(AppUpdaterControllerTest, TheMenuCommandChecksAndFollowsTheUpdatersFlag) {
    CheckForUpdatesAction action(m_controller, nullptr);
    EXPECT_EQ(action.text(), QStringLiteral("Check for Updates..."));
    EXPECT_TRUE(action.isEnabled());
    m_framework.setBusy(true);
    EXPECT_FALSE(action.isEnabled());
    m_framework.setBusy(false);
    EXPECT_TRUE(action.isEnabled());

    action.trigger();
    EXPECT_EQ(m_framework.interactiveChecks, 1);

    // A copy without a feed never checks: the command is not shown at all, rather than greyed for good.
    m_framework.feed = false;
    m_framework.setBusy(false);  // says that the flag changed
    EXPECT_FALSE(action.isVisible());
    m_framework.feed = true;
    m_framework.setBusy(false);
    EXPECT_TRUE(action.isVisible());
    EXPECT_TRUE(action.isEnabled());
}

}  // namespace
