#include "updates/CheckForUpdatesAction.h"

#include "updates/AppUpdaterController.h"

CheckForUpdatesAction::CheckForUpdatesAction(QObject* parent) : QAction(QStringLiteral("Check for Updates…"), parent) {
    AppUpdaterController& updater = AppUpdaterController::shared();
    setMenuRole(QAction::ApplicationSpecificRole);
    setEnabled(updater.canCheckForUpdates());
    connect(&updater, &AppUpdaterController::canCheckForUpdatesChanged, this,
            [this, &updater] { setEnabled(updater.canCheckForUpdates()); });
    connect(this, &QAction::triggered, &updater, &AppUpdaterController::checkForUpdates);
}
