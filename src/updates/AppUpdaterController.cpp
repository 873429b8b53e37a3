#include "updates/AppUpdaterController.h"

#include "platform/base/Logging.h"

#include <QCoreApplication>

QUELVOX_LOGGING_CATEGORY(lcAppUpdaterController, "AppUpdaterController")

AppUpdaterController::AppUpdaterController() {
    qCInfo(lcAppUpdaterController) << "updater started; update checks are not available in this build";
}

AppUpdaterController& AppUpdaterController::shared() {
    static auto* controller = [] {
        auto* created = new AppUpdaterController;
        if (auto* app = QCoreApplication::instance()) {
            created->moveToThread(app->thread());
        }
        return created;
    }();
    return *controller;
}

void AppUpdaterController::checkForUpdates() {
    if (!m_canCheckForUpdates) {
        qCInfo(lcAppUpdaterController) << "update check requested while checks are unavailable; ignored";
        return;
    }
    qCInfo(lcAppUpdaterController) << "checking for updates";
}
