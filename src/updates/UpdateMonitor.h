#pragma once

#include <QObject>
#include <QString>

// The update state the badge, the banner and the tray's update line show. Until update feeds are
// supported nothing is ever checked, found or staged, so every view of it stays quiet: an empty status
// line and no update known.
class UpdateMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY stateChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY stateChanged)
    Q_PROPERTY(bool hasPendingUpdate READ hasPendingUpdate NOTIFY stateChanged)

public:
    // Created on first use, on the main thread, and kept for the life of the process.
    static UpdateMonitor& shared();

    // "Checking…", "Version 1.2 ready - relaunch to install", "Version 1.2 available", "You're up to date!"
    // or empty when there is nothing to report.
    QString statusLine() const { return m_statusLine; }
    bool updateAvailable() const { return m_updateAvailable; }
    bool hasPendingUpdate() const { return m_hasPendingUpdate; }
    QString pendingVersion() const { return m_pendingVersion; }
    QString latestVersionFound() const { return m_latestVersionFound; }
    bool isUpdateKnown() const { return m_updateAvailable || m_hasPendingUpdate; }

Q_SIGNALS:
    void stateChanged();

private:
    UpdateMonitor();

    QString m_statusLine;
    bool m_updateAvailable = false;
    bool m_hasPendingUpdate = false;
    QString m_pendingVersion;
    QString m_latestVersionFound;
};
