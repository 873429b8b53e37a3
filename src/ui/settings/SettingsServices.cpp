#include "ui/settings/SettingsServices.h"

#include "insertion/AppProfileManager.h"
#include "platform/base/AppRelauncher.h"
#include "platform/desktop/LoginItem.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/dashboard/stats/CumulativeStats.h"
#include "ui/settings/AudioPaneServices.h"
#include "ui/settings/PermissionPaneServices.h"
#include "updates/AppUpdaterController.h"

#include <QCoreApplication>

SettingsServices SettingsServices::standard(const ViewEnvironment& environment) {
    static LoginItem loginItem;
    return SettingsServices{
        .appProfiles = AppProfileManager::shared(),
        .loginItem = loginItem,
        .relauncher = AppRelauncher::shared(),
        .resetStatistics = [defaults = &environment.defaults,
                            clock = &environment.clock] { CumulativeStats(*defaults, *clock).reset(); },
        .quit = [] { QCoreApplication::quit(); },
        .audio = []() -> AudioPaneServices& { return AudioPaneServices::standard(); },
        .permissions = [] { return PermissionPaneServices::standard(); },
        .updater = []() -> AppUpdaterController& { return AppUpdaterController::shared(); },
    };
}
