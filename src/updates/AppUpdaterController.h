#pragma once

#include <QCoroTask>
#include <QObject>

class Clock;
class ToastPresenter;
class UpdateFramework;
class UpdateMonitor;

// Drives the updater for the user interface: starts it (with the monitor as its delegate) when first
// used, and offers the two operations the update controls call: a check the user asked for, which waits
// a short while when the updater is busy, and the update action, which installs a staged update or
// checks. Main thread only.
class AppUpdaterController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    // How long a queued check waits for a busy updater, and how often it looks.
    static constexpr double kQueuedCheckPatienceSeconds = 8.0;
    static constexpr double kQueuedCheckIntervalSeconds = 0.2;
    // The note when the updater stayed busy the whole time.
    static constexpr double kGaveUpToastSeconds = 4.0;

    // Starts `framework` with `monitor` as its delegate. Notes go to `toasts`, or to the process's
    // presenter of the moment when none is given.
    AppUpdaterController(UpdateFramework& framework, UpdateMonitor& monitor, Clock& clock,
                         ToastPresenter* toasts = nullptr, QObject* parent = nullptr);

    // The process's controller over the feed updater, created on first use on the main thread and kept
    // for the life of the process.
    static AppUpdaterController& shared();

    UpdateFramework& framework() const { return m_framework; }
    UpdateMonitor& monitor() const { return m_monitor; }

    // The updater's can-check flag.
    bool canCheckForUpdates() const;
    // Whether this copy checks for updates at all: false for a copy built without an update feed, which
    // its menus and settings offer no check for.
    bool checksForUpdates() const;
    // Why a check cannot start now, in words for the user; empty while it can. A copy that never checks
    // says where its updates come from instead.
    QString whyNoCheck() const;
    // In a copy without an update feed, where its newer versions come from, in one line.
    QString updatesSource() const;
    static inline const QString kFromPackagesNote =
        QStringLiteral("Updates for this copy come with your distribution's packages");
    static inline const QString kFromSourceNote =
        QStringLiteral("This copy was built from source: a newer build updates it");
    static inline const QString kBusyNote = QStringLiteral("Wait for the update under way to finish");

    // A check the user asked for: starts at once, or waits up to 8 s for a busy updater. Without an
    // update feed it only logs.
    void checkForUpdates();
    // Installs the staged update and relaunches when one waits; otherwise checks.
    void updateAction();

    // Set by the first version badge that runs the launch's silent check; never cleared.
    bool hasProbedThisLaunch() const { return m_hasProbedThisLaunch; }
    void setHasProbedThisLaunch() { m_hasProbedThisLaunch = true; }
    // A queued check is waiting for the updater.
    bool isWaitingForSession() const { return m_isWaitingForSession; }

Q_SIGNALS:
    void canCheckForUpdatesChanged();

private:
    QCoro::Task<> waitForSessionThenCheck();

    UpdateFramework& m_framework;
    UpdateMonitor& m_monitor;
    Clock& m_clock;
    ToastPresenter* m_toasts;
    bool m_hasProbedThisLaunch = false;
    bool m_isWaitingForSession = false;
};
