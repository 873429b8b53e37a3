/*
 * Keeps what is known about updates and tells the interface when it changes. A callback from the
 * updater hands its change to later(), which queues it and signals after it has run, so readers
 * see the old state until that turn of the loop. setIsChecking() instead acts at once, and the
 * status text is worked out afresh on each read.
 */
#include "updates/UpdateMonitor.h"

#include "platform/base/Clock.h"

#include <QCoreApplication>

UpdateMonitor::UpdateMonitor(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

UpdateMonitor& UpdateMonitor::shared() {
    static auto* monitor = [] {
        auto* created = new UpdateMonitor(Clock::system());
        // A queued call runs in the thread its object belongs to. If a worker thread is first to
        // ask for the monitor, it must be moved to the application's thread, or later() would
        // queue its changes to the worker.
        if (auto* app = QCoreApplication::instance()) {
            created->moveToThread(app->thread());
        }
        return created;
    }();
    return *monitor;
}

void UpdateMonitor::setIsChecking(bool checking) {
    if (checking != m_isChecking) {
        m_isChecking = checking;
        Q_EMIT stateChanged();
    }
}

// The first match wins: a running check hides a staged update, which hides one merely found. A
// failed check sets no date, so if the very first check fails the line is empty again.
QString UpdateMonitor::statusLine() const {
    if (m_isChecking) {
        return QStringLiteral("Checking…");
    }
    if (m_hasPendingUpdate && m_pendingVersion) {
        return readyLine(*m_pendingVersion);
    }
    if (m_updateAvailable && m_latestVersionFound) {
        return QStringLiteral("Version ") + *m_latestVersionFound + QStringLiteral(" available");
    }
    if (m_lastCheckDate) {
        return QStringLiteral("You're up to date!");
    }
    return {};
}

QString UpdateMonitor::readyLine(const QString& pendingVersion) {
    return QStringLiteral("Version ") + pendingVersion + QStringLiteral(" ready \u2014 relaunch to install");
}

void UpdateMonitor::later(std::function<void()> change) {
    QMetaObject::invokeMethod(
        this,
        [this, change = std::move(change)] {
            change();
            Q_EMIT stateChanged();
        },
        Qt::QueuedConnection);
}

bool UpdateMonitor::willInstallUpdateOnQuit(const UpdateItem& item, std::function<void()> installNow) {
    later([this, version = item.shownVersion(), installNow = std::move(installNow)] {
        m_pendingVersion = version;
        m_immediateInstallBlock = installNow;
        m_hasPendingUpdate = true;
    });
    return true;
}

void UpdateMonitor::didFindValidUpdate(const UpdateItem& item) {
    later([this, version = item.shownVersion()] {
        m_updateAvailable = true;
        m_latestVersionFound = version;
        m_isChecking = false;
        m_lastCheckDate = m_clock.wallNow();
    });
}

void UpdateMonitor::didNotFindUpdate() {
    later([this] {
        m_updateAvailable = false;
        m_isChecking = false;
        m_lastCheckDate = m_clock.wallNow();
    });
}

void UpdateMonitor::didAbortWithError(const UpdateError&) {
    later([this] { m_isChecking = false; });
}
