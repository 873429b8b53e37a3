#include "support/FakeClock.h"
#include "support/FakeUpdateFramework.h"
#include "updates/AppUpdaterController.h"
#include "updates/CheckForUpdatesView.h"
#include "updates/UpdateMonitor.h"

#include <gtest/gtest.h>

// The settings' update button: enabled while the updater can check, following the updater's word as it
// changes, and reading nothing while hidden or at rest.

namespace {

class CheckForUpdatesViewTest : public ::testing::Test {
protected:
    FakeClock m_clock;
    FakeUpdateFramework m_framework;
    UpdateMonitor m_monitor{m_clock};
    AppUpdaterController m_controller{m_framework, m_monitor, m_clock};
    CheckForUpdatesView m_button{m_controller};
};

TEST_F(CheckForUpdatesViewTest, FollowsTheUpdaterAsSoonAsItChanges) {
    EXPECT_EQ(m_button.text(), QStringLiteral("Check for Updates..."));
    m_button.show();
    EXPECT_TRUE(m_button.isEnabled());

    m_framework.setBusy(true);
    EXPECT_FALSE(m_button.isEnabled());
    EXPECT_FALSE(m_button.canCheckForUpdates());
    m_framework.setBusy(false);
    EXPECT_TRUE(m_button.isEnabled()) << "free again: enabled at once, not a second later";
    EXPECT_EQ(m_clock.pendingCount(), 0u) << "nothing polls the updater while the button is up";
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

TEST_F(CheckForUpdatesViewTest, AHiddenButtonReadsNothingAndCatchesUpWhenShown) {
    m_button.show();
    m_button.hide();
    m_framework.canCheckReads = 0;
    m_framework.setBusy(true);
    EXPECT_EQ(m_framework.canCheckReads, 0);

    m_button.show();
    EXPECT_EQ(m_framework.canCheckReads, 1) << "read again as soon as it shows";
    EXPECT_FALSE(m_button.isEnabled());
}

}  // namespace
