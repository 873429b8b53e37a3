#include "updates/AppUpdaterController.h"

#include "audio/ToastPresenter.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "platform/update/FeedUpdateFramework.h"
#include "platform/update/UpdateFramework.h"
#include "ui/common/LinkOpener.h"
#include "updates/UpdateDialogs.h"
#include "updates/UpdateMonitor.h"

#include <QNetworkAccessManager>
#include <QPointer>

QUELVOX_LOGGING_CATEGORY(lcUpdater, "Updater")

AppUpdaterController::AppUpdaterController(UpdateFramework& framework, UpdateMonitor& monitor, Clock& clock,
                                           ToastPresenter* toasts, QObject* parent)
    : QObject(parent), m_framework(framework), m_monitor(monitor), m_clock(clock), m_toasts(toasts) {
    connect(&m_framework, &UpdateFramework::canCheckForUpdatesChanged, this,
            &AppUpdaterController::canCheckForUpdatesChanged);
    m_framework.start(m_monitor);
}

AppUpdaterController& AppUpdaterController::shared() {
    static auto* controller = [] {
        // The updater's own network manager, windows and framework, kept for the life of the process.
        auto* network = new QNetworkAccessManager;
        auto* dialogs = new UpdateDialogs;
        FeedUpdateFramework::Environment environment = FeedUpdateFramework::Environment::standard(*network, *dialogs);
        // Told on screen when no browser opens it, as every link of the app.
        environment.openPage = &LinkOpener::open;
        auto* framework = new FeedUpdateFramework(UserDefaults::standard(), std::move(environment));
        return new AppUpdaterController(*framework, UpdateMonitor::shared(), Clock::system());
    }();
    return *controller;
}

bool AppUpdaterController::canCheckForUpdates() const {
    return m_framework.canCheckForUpdates();
}

bool AppUpdaterController::checksForUpdates() const {
    return m_framework.hasFeed();
}

QString AppUpdaterController::whyNoCheck() const {
    if (canCheckForUpdates()) {
        return {};
    }
    return m_framework.hasFeed() ? kBusyNote : updatesSource();
}

QString AppUpdaterController::updatesSource() const {
    return m_framework.origin() == CopyOrigin::Kind::distributionPackage ? kFromPackagesNote : kFromSourceNote;
}

void AppUpdaterController::checkForUpdates() {
    if (!m_framework.hasFeed()) {
        qCInfo(lcUpdater) << "Update check not started - no update feed is configured";
        return;
    }
    if (m_framework.canCheckForUpdates()) {
        m_monitor.setIsChecking(true);
        qCInfo(lcUpdater) << "Update check starting";
        m_framework.checkForUpdates();
        return;
    }
    m_monitor.setIsChecking(true);
    qCInfo(lcUpdater) << "Update check queued - another update session is in progress";
    if (m_isWaitingForSession) {
        return;
    }
    m_isWaitingForSession = true;
    waitForSessionThenCheck();
}

QCoro::Task<> AppUpdaterController::waitForSessionThenCheck() {
    QPointer<AppUpdaterController> self(this);
    const Clock::Instant deadline = m_clock.monotonicNow() + Clock::seconds(kQueuedCheckPatienceSeconds);
    while (m_clock.monotonicNow() < deadline) {
        co_await m_clock.sleep(Clock::seconds(kQueuedCheckIntervalSeconds));
        if (!self) {
            co_return;
        }
        if (m_framework.canCheckForUpdates()) {
            qCInfo(lcUpdater) << "Update check starting (queued behind an in-flight session)";
            m_framework.checkForUpdates();
            m_isWaitingForSession = false;
            co_return;
        }
    }
    m_monitor.setIsChecking(false);
    qCInfo(lcUpdater).nospace() << "Update check gave up after " << kQueuedCheckPatienceSeconds
                                << "s - session still in progress";
    (m_toasts ? *m_toasts : ToastPresenter::shared())
        .show(QStringLiteral("Still checking for updates \u2014 try again in a moment."), NotificationType::info,
              kGaveUpToastSeconds);
    m_isWaitingForSession = false;
}

void AppUpdaterController::updateAction() {
    if (m_monitor.hasPendingUpdate()) {
        qCInfo(lcUpdater) << "Update action: installing the pending update and relaunching";
        if (const auto& install = m_monitor.immediateInstallBlock()) {
            install();
        }
        return;
    }
    checkForUpdates();
}
