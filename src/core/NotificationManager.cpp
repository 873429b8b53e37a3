#include "core/NotificationManager.h"

#include "platform/base/Clock.h"
#include "platform/base/Logging.h"

#include <QCoroTask>

QUELVOX_LOGGING_CATEGORY(lcNotificationManager, "NotificationManager")

NotificationManager::NotificationManager(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

NotificationManager& NotificationManager::shared() {
    static auto* manager = new NotificationManager(Clock::system());
    return *manager;
}

void NotificationManager::showNotification(const QString& title, NotificationType type, double duration) {
    // Titles can carry error descriptions with file names in them: the log keeps their length only.
    qCInfo(lcNotificationManager).noquote()
        << "Notification [" + notificationTypeName(type) + "]:" << privateText(title);

    m_currentTitle = title;
    Q_EMIT currentTitleChanged();
    m_currentType = type;
    Q_EMIT currentTypeChanged();
    setVisible(true);

    if (m_dismissTask) {
        m_dismissTask->cancel();
    }
    CancellationToken token;
    m_dismissTask = token;
    [](NotificationManager* self, Clock::Duration delay, CancellationToken cancel) -> QCoro::Task<> {
        if (co_await self->m_clock.sleep(delay, cancel)) {
            self->setVisible(false);
        }
    }(this, Clock::seconds(duration), token);
    Q_EMIT noteShown(title, type, duration);
}

void NotificationManager::markShownInPlace() {
    Q_EMIT latestShownInPlace();
}

void NotificationManager::dismiss() {
    if (m_dismissTask) {
        m_dismissTask->cancel();
        m_dismissTask.reset();
    }
    setVisible(false);
}

void NotificationManager::setVisible(bool visible) {
    m_isVisible = visible;
    Q_EMIT isVisibleChanged();
}
