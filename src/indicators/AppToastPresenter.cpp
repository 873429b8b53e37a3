#include "indicators/AppToastPresenter.h"

#include "core/NotificationManager.h"
#include "indicators/AppToast.h"
#include "platform/base/Logging.h"

#include <QMetaObject>

QUELVOX_LOGGING_CATEGORY(lcAppToastPresenter, "AppToast")

AppToastPresenter::AppToastPresenter(NotificationManager& notes) {
    connect(&notes, &NotificationManager::noteShown, this, &AppToastPresenter::takeNote);
    connect(&notes, &NotificationManager::latestShownInPlace, this,
            [this] { dropPendingNote("its failure is shown in place"); });
}

bool AppToastPresenter::isShownOnScreen(NotificationType type) {
    switch (type) {
    case NotificationType::warning:
    case NotificationType::error:
        return true;
    case NotificationType::info:
    case NotificationType::success:
        break;
    }
    return false;
}

void AppToastPresenter::show(const QString& message, NotificationType type, double durationSeconds) {
    dropPendingNote("its caller shows a toast of its own");
    m_toastThisTurn = true;
    endTurnLater();
    AppToast::show(message, type, durationSeconds);
}

void AppToastPresenter::takeNote(const QString& title, NotificationType type, double duration) {
    if (!isShownOnScreen(type)) {
        return;
    }
    if (m_toastThisTurn) {
        qCInfo(lcAppToastPresenter) << "a note arrived with a toast of its caller: the toast stays";
        return;
    }
    m_pendingNote = Note{title, type, duration};
    endTurnLater();
}

void AppToastPresenter::dropPendingNote(const char* why) {
    if (m_pendingNote) {
        qCInfo(lcAppToastPresenter) << "no toast for the note:" << why;
        m_pendingNote.reset();
    }
}

void AppToastPresenter::endTurnLater() {
    if (m_turnEndScheduled) {
        return;
    }
    m_turnEndScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_turnEndScheduled = false;
            m_toastThisTurn = false;
            showPendingNote();
        },
        Qt::QueuedConnection);
}

void AppToastPresenter::showPendingNote() {
    if (!m_pendingNote) {
        return;
    }
    const Note note = *m_pendingNote;
    m_pendingNote.reset();
    AppToast::show(note.title, note.type, note.duration);
}
