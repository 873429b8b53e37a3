#include "app/TranscriptionState.h"
#include "platform/ModelContext.h"
#include "platform/ModelStore.h"
#include "platform/UserDefaults.h"
#include "support/MemoryStore.h"
#include "ui/main/MenuBarManager.h"
#include "ui/main/MenuBarView.h"
#include "ui/main/WindowManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(MenuBarView, OffersOpenRecorderUpdateCheckAndQuitAndOpenShowsTheMainWindow) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    MenuBarManager manager(defaults);
    MenuBarView menu(manager);

    QStringList entries;
    for (const QAction* action : menu.actions()) {
        entries.push_back(action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Open Quelvox"), QStringLiteral("Toggle Recorder"),
                                    QStringLiteral("Check for Updates…"), QStringLiteral("---"),
                                    QStringLiteral("Quit Quelvox")}));
    EXPECT_FALSE(menu.checkForUpdatesAction()->isEnabled());

    QWidget window;
    WindowManager::shared().registerMainWindow(&window);
    menu.openAction()->trigger();
    EXPECT_TRUE(window.isVisible());
    WindowManager::shared().registerMainWindow(nullptr);
}

TEST(MenuBarView, ToggleRecorderDrivesTheControllerItIsConfiguredWith) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    MenuBarManager manager(defaults);
    MenuBarView menu(manager);
    menu.toggleRecorderAction()->trigger();  // no controller yet: nothing happens

    auto store = openMemoryStore();
    ASSERT_TRUE(store);
    ModelContext context(*store);
    TranscriptionState state(context);
    manager.configure(store.get(), &state);
    int toggles = 0;
    // Without a usable model the toggle shows and at once dismisses the recorders: one round trip.
    QObject::connect(&state, &TranscriptionState::isMiniRecorderVisibleChanged, [&toggles] { ++toggles; });
    menu.toggleRecorderAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_GE(toggles, 1);
    EXPECT_FALSE(state.isMiniRecorderVisible());
}

}  // namespace
