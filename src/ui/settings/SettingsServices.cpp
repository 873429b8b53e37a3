#include "ui/settings/SettingsServices.h"

#include "insertion/AppProfileManager.h"
#include "platform/base/AppRelauncher.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/LoginItem.h"
#include "ui/common/ViewEnvironment.h"

#include <QCoreApplication>

SettingsServices SettingsServices::standard(const ViewEnvironment& environment) {
    static LoginItem loginItem;
    UserDefaults* defaults = &environment.defaults;
    return SettingsServices{
        .appProfiles = AppProfileManager::shared(),
        .loginItem = loginItem,
        .relauncher = AppRelauncher::shared(),
        .resetStatistics =
            [defaults] {
                // The totals the dashboard shows.
                for (const char* key : {"CumulativeStats.totalTranscriptions", "CumulativeStats.totalWords",
                                        "CumulativeStats.totalRecordingTime", "CumulativeStats.longestSession"}) {
                    defaults->remove(QString::fromLatin1(key));
                }
            },
        .quit = [] { QCoreApplication::quit(); },
    };
}
