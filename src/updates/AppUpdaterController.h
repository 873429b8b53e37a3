#pragma once

#include <QObject>

// The app's one updater. Creating it starts the updater, so the first use (early in start-up) decides
// when update checks begin. Until update feeds are supported it never offers a check.
class AppUpdaterController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    // Created on first use, on the main thread, and kept for the life of the process.
    static AppUpdaterController& shared();

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    // A user-requested check. Does nothing while canCheckForUpdates() is false.
    void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged();

private:
    AppUpdaterController();

    bool m_canCheckForUpdates = false;
};
