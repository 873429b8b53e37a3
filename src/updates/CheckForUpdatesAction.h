#pragma once

#include <QAction>

class AppUpdaterController;

// "Check for Updates...", the one command every menu shows (the window's and the tray's): it asks the
// updater for a check and is enabled only while the updater can start one; while it cannot, its status
// tip says why. In a copy that never checks (no update feed) it is hidden.
class CheckForUpdatesAction : public QAction {
    Q_OBJECT

public:
    explicit CheckForUpdatesAction(QObject* parent = nullptr);
    CheckForUpdatesAction(AppUpdaterController& updater, QObject* parent);
};
