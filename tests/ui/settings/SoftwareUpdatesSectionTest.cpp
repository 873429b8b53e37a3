// The settings' update check: the button is enabled while the updater can check, and while it cannot, the
// note beside it says why instead of promising automatic checks.
#include "support/FakeClock.h"
#include "support/FakeUpdateFramework.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/SoftwareUpdatesSection.h"
#include "updates/CheckForUpdatesView.h"
#include "updates/AppUpdaterController.h"
#include "updates/UpdateMonitor.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

TEST(SoftwareUpdatesSectionTest, ADisabledCheckSaysWhy) {
    struct Case {
        const char* what;
        bool feed;
        bool busy;
        bool enabled;
        QString note;
    };
    const Case cases[] = {
        {"ready", true, false, true, SoftwareUpdatesSection::kAutomaticNote},
        {"busy with another update", true, true, false, SoftwareUpdatesSection::kBusyNote},
        {"no feed in this build", false, false, false, SoftwareUpdatesSection::kNoFeedNote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock clock;
        FakeUpdateFramework framework;
        framework.feed = c.feed;
        UpdateMonitor monitor{clock};
        AppUpdaterController updater{framework, monitor, clock};
        SoftwareUpdatesSection section(updater);
        section.show();
        framework.setBusy(c.busy);
        EXPECT_EQ(section.checkButton()->isEnabled(), c.enabled);
        EXPECT_EQ(section.note()->text(), c.note);
        // And back, when the updater is free again.
        if (c.feed) {
            framework.setBusy(false);
            EXPECT_TRUE(section.checkButton()->isEnabled());
            EXPECT_EQ(section.note()->text(), SoftwareUpdatesSection::kAutomaticNote);
        }
    }
}

}  // namespace
