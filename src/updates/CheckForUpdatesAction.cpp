#include "updates/CheckForUpdatesAction.h"

#include "updates/AppUpdaterController.h"

CheckForUpdatesAction::CheckForUpdatesAction(QObject* parent)
    : CheckForUpdatesAction(AppUpdaterController::shared(), parent) {}

CheckForUpdatesAction::CheckForUpdatesAction(AppUpdaterController& updater, QObject* parent)
    : QAction(QStringLiteral("Check for Updates..."), parent) {
    setMenuRole(QAction::ApplicationSpecificRole);
    setEnabled(updater.canCheckForUpdates());
    connect(&updater, &AppUpdaterController::canCheckForUpdatesChanged, this,
            [this, &updater] { setEnabled(updater.canCheckForUpdates()); });
    connect(this, &QAction::triggered, &updater, &AppUpdaterController::checkForUpdates);
}
