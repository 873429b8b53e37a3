#pragma once

#include "platform/update/UpdaterDelegate.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Clock;

// The application's view of software updates: the updater's delegate, which turns its callbacks into
// the state the update controls and the tray show (a check running, an update found, one staged to be
// installed at quit, when the last check completed) and into a one-line status text.
//
// The callbacks may come from any thread: each takes what it needs at once and changes the state in a
// later turn of the main loop.
class UpdateMonitor : public QObject, public UpdaterDelegate {
    Q_OBJECT
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY stateChanged)
    Q_PROPERTY(bool hasPendingUpdate READ hasPendingUpdate NOTIFY stateChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY stateChanged)
    Q_PROPERTY(bool isChecking READ isChecking WRITE setIsChecking NOTIFY stateChanged)

public:
    // `clock` stamps the completed checks.
    explicit UpdateMonitor(Clock& clock, QObject* parent = nullptr);

    // Created on first use, on the main thread, and kept for the life of the process.
    static UpdateMonitor& shared();

    // The update staged to install at quit, as every text of the updater names it ("1.4.2 (58)").
    std::optional<QString> pendingVersion() const { return m_pendingVersion; }
    bool hasPendingUpdate() const { return m_hasPendingUpdate; }
    bool updateAvailable() const { return m_updateAvailable; }
    bool isChecking() const { return m_isChecking; }
    void setIsChecking(bool checking);
    std::optional<QDateTime> lastCheckDate() const { return m_lastCheckDate; }
    // The newest release found, named as the staged one is.
    std::optional<QString> latestVersionFound() const { return m_latestVersionFound; }
    // Installs the staged update at once and relaunches; empty until an update is staged.
    const std::function<void()>& immediateInstallBlock() const { return m_immediateInstallBlock; }

    // An update is found or staged: the badge turns orange.
    bool isUpdateKnown() const { return m_updateAvailable || m_hasPendingUpdate; }

    // "Checking…", "Version 1.2 (12) ready — relaunch to install", "Version 1.2 available",
    // "You're up to date!", or empty before any check.
    QString statusLine() const;
    // The status line while `pendingVersion` ("1.2 (12)") waits for the relaunch that installs it.
    static QString readyLine(const QString& pendingVersion);

    bool willInstallUpdateOnQuit(const UpdateItem& item, std::function<void()> installNow) override;
    void didFindValidUpdate(const UpdateItem& item) override;
    void didNotFindUpdate() override;
    void didAbortWithError(const UpdateError& error) override;

Q_SIGNALS:
    void stateChanged();

private:
    // Runs `change` on the main thread in a later turn of its loop, then signals.
    void later(std::function<void()> change);

    Clock& m_clock;
    std::optional<QString> m_pendingVersion;
    bool m_hasPendingUpdate = false;
    bool m_updateAvailable = false;
    bool m_isChecking = false;
    std::optional<QDateTime> m_lastCheckDate;
    std::optional<QString> m_latestVersionFound;
    std::function<void()> m_immediateInstallBlock;
};
