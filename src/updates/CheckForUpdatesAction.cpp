#include "updates/CheckForUpdatesAction.h"

#include "updates/AppUpdaterController.h"

CheckForUpdatesAction::CheckForUpdatesAction(QObject* parent)
    : CheckForUpdatesAction(AppUpdaterController::shared(), parent) {}

CheckForUpdatesAction::CheckForUpdatesAction(AppUpdaterController& updater, QObject* parent)
    : QAction(QStringLiteral("Check for Updates..."), parent) {
    setMenuRole(QAction::ApplicationSpecificRole);
    // Disabled, it says why: a menu that shows status tips (the tray popup) shows it under the row.
    const auto follow = [this, &updater] {
        const QString why = updater.whyNoCheck();
        setEnabled(updater.canCheckForUpdates());
        setStatusTip(why);
        setToolTip(why);
    };
    follow();
    connect(&updater, &AppUpdaterController::canCheckForUpdatesChanged, this, follow);
    connect(this, &QAction::triggered, &updater, &AppUpdaterController::checkForUpdates);
}
