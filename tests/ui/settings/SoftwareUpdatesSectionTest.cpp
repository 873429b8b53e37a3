// The settings' update check: the button is enabled while the updater can check, and while it cannot, the
// note beside it says why instead of promising automatic checks. A copy that never checks shows no button
// and no promise: one line says where its updates come from.
#include "support/FakeClock.h"
#include "support/FakeUpdateFramework.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/SettingsSectionHeader.h"
#include "ui/settings/SoftwareUpdatesSection.h"
#include "updates/AppUpdaterController.h"
#include "updates/CheckForUpdatesView.h"
#include "updates/UpdateMonitor.h"

#include <QAbstractButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(SoftwareUpdatesSectionTest, ADisabledCheckSaysWhyAndACopyThatNeverChecksSaysWhereUpdatesComeFrom) {
    struct Case {
        const char* what;
        bool feed;
        CopyOrigin::Kind origin;
        bool busy;
        bool enabled;
        QString note;    // beside the button; empty: no button and no note
        QString source;  // in their place; empty: none
    };
    const Case cases[] = {
        {"ready", true, CopyOrigin::Kind::sourceBuild, false, true, SoftwareUpdatesSection::kAutomaticNote, {}},
        {"busy with another update",
         true,
         CopyOrigin::Kind::sourceBuild,
         true,
         false,
         SoftwareUpdatesSection::kBusyNote,
         {}},
        {"no feed, built from source",
         false,
         CopyOrigin::Kind::sourceBuild,
         false,
         false,
         {},
         QStringLiteral("This copy was built from source: a newer build updates it")},
        {"no feed, a distribution's package",
         false,
         CopyOrigin::Kind::distributionPackage,
         false,
         false,
         {},
         QStringLiteral("Updates for this copy come with your distribution's packages")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock clock;
        FakeUpdateFramework framework;
        framework.feed = c.feed;
        framework.copyOrigin = c.origin;
        UpdateMonitor monitor{clock};
        AppUpdaterController updater{framework, monitor, clock};
        SoftwareUpdatesSection section(updater);
        section.resize(600, section.sizeHint().height());
        section.show();
        framework.setBusy(c.busy);
        // The section keeps its title whatever the copy.
        EXPECT_EQ(section.header()->title(), QStringLiteral("Software Updates"));
        EXPECT_EQ(section.header()->subtitle(), QStringLiteral("Keep Quelvox up to date"));
        EXPECT_EQ(section.checkButton()->isVisible(), !c.note.isEmpty());
        EXPECT_EQ(section.note()->isVisible(), !c.note.isEmpty());
        if (!c.note.isEmpty()) {
            EXPECT_EQ(section.checkButton()->isEnabled(), c.enabled);
            EXPECT_EQ(section.note()->text(), c.note);
        }
        EXPECT_EQ(section.source()->isVisible(), !c.source.isEmpty());
        if (!c.source.isEmpty()) {
            EXPECT_EQ(section.source()->text(), c.source);
            // One line, at the start of the card's column, where the button stood.
            EXPECT_LT(section.source()->height(), 2 * section.source()->fontMetrics().lineSpacing()) << "one line";
            const QWidget* column = section.content()->parentWidget();
            EXPECT_EQ(section.source()->mapTo(column, QPoint()).x(), section.content()->contentsRect().left());
        }
        // And back, when the updater is free again.
        if (c.feed) {
            framework.setBusy(false);
            EXPECT_TRUE(section.checkButton()->isEnabled());
            EXPECT_EQ(section.note()->text(), SoftwareUpdatesSection::kAutomaticNote);
        }
    }
}

}  // namespace
