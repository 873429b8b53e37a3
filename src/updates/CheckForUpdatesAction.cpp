#include "updates/CheckForUpdatesAction.h"

#include "updates/AppUpdaterController.h"

CheckForUpdatesAction::CheckForUpdatesAction(QObject* parent)
    : CheckForUpdatesAction(AppUpdaterController::shared(), parent) {}

CheckForUpdatesAction::CheckForUpdatesAction(AppUpdaterController& updater, QObject* parent)
    : QAction(QStringLiteral("Check for Updates..."), parent) {
    setMenuRole(QAction::ApplicationSpecificRole);
    // Disabled, it says why: a menu that shows status tips (the tray popup) shows it under the row. A copy
    // that never checks (no update feed) has no such command: a row that stays grey for good only clutters
    // the menus, and the settings' Software Updates say where its updates come from.
    const auto follow = [this, &updater] {
        const QString why = updater.whyNoCheck();
        setVisible(updater.checksForUpdates());
        setEnabled(updater.canCheckForUpdates());
        setStatusTip(why);
        setToolTip(why);
    };
    follow();
    connect(&updater, &AppUpdaterController::canCheckForUpdatesChanged, this, follow);
    connect(this, &QAction::triggered, &updater, &AppUpdaterController::checkForUpdates);
}
