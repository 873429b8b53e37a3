#include "support/FakeClock.h"
#include "support/FakeUpdateFramework.h"
#include "updates/AppUpdaterController.h"
#include "updates/CheckForUpdatesView.h"
#include "updates/UpdateMonitor.h"

#include <gtest/gtest.h>

// The settings' update button: enabled while the updater can check, read when shown and every second
// while shown, and nothing read at all while hidden.

namespace {

class CheckForUpdatesViewTest : public ::testing::Test {
protected:
    FakeClock m_clock;
    FakeUpdateFramework m_framework;
    UpdateMonitor m_monitor{m_clock};
    AppUpdaterController m_controller{m_framework, m_monitor, m_clock};
    CheckForUpdatesView m_button{m_controller, m_clock};
};

TEST_F(CheckForUpdatesViewTest, FollowsTheUpdaterWithinASecondWhileShown) {
    EXPECT_EQ(m_button.text(), QStringLiteral("Check for Updates..."));
    m_button.show();
    EXPECT_TRUE(m_button.isEnabled());

    m_framework.busy = true;  // no signal: the button only learns it by reading
    m_clock.advanceSeconds(0.9);
    EXPECT_TRUE(m_button.isEnabled());
    m_clock.advanceSeconds(0.1);
    EXPECT_FALSE(m_button.isEnabled());
    EXPECT_FALSE(m_button.canCheckForUpdates());

    m_framework.busy = false;
    m_clock.advanceSeconds(1.0);
    EXPECT_TRUE(m_button.isEnabled());
}

TEST_F(CheckForUpdatesViewTest, AClickAsksForACheck) {
    m_button.show();
    m_button.click();
    EXPECT_EQ(m_framework.interactiveChecks, 1);
    EXPECT_TRUE(m_monitor.isChecking());
}

TEST_F(CheckForUpdatesViewTest, WithoutAFeedTheButtonStaysDisabled) {
    m_framework.feed = false;
    m_button.show();
    EXPECT_FALSE(m_button.isEnabled());
}

TEST_F(CheckForUpdatesViewTest, AHiddenButtonReadsNothing) {
    m_button.show();
    m_button.hide();
    m_framework.canCheckReads = 0;
    m_clock.advanceSeconds(60);
    EXPECT_EQ(m_framework.canCheckReads, 0);
    EXPECT_EQ(m_clock.pendingCount(), 0u);

    m_button.show();
    EXPECT_EQ(m_framework.canCheckReads, 1) << "read again as soon as it shows";
}

}  // namespace
