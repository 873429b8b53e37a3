#pragma once

#include <QAction>

// "Check for Updates…", for the window's application menu and the tray menu alike: it asks the shared
// updater for a check and is enabled only while the updater can run one.
class CheckForUpdatesAction : public QAction {
    Q_OBJECT

public:
    explicit CheckForUpdatesAction(QObject* parent = nullptr);
};
