#include "platform/UserDefaults.h"
#include "ui/main/MenuBarManager.h"
#include "ui/main/MenuBarView.h"
#include "ui/main/WindowManager.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(MenuBarView, OffersOpenUpdateCheckAndQuitAndOpenShowsTheMainWindow) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    MenuBarManager manager(defaults);
    MenuBarView menu(manager);

    QStringList entries;
    for (const QAction* action : menu.actions()) {
        entries.push_back(action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Open Quelvox"), QStringLiteral("Check for Updates…"),
                                    QStringLiteral("---"), QStringLiteral("Quit Quelvox")}));
    EXPECT_FALSE(menu.checkForUpdatesAction()->isEnabled());

    QWidget window;
    WindowManager::shared().registerMainWindow(&window);
    menu.openAction()->trigger();
    EXPECT_TRUE(window.isVisible());
    WindowManager::shared().registerMainWindow(nullptr);
}

}  // namespace
