/*
 * Brings toasts from two sources together: show() puts one up at once, while a note from the
 * manager waits in m_pendingNote for a queued call. The direct toast wins in either order, since
 * show() drops a waiting note and takeNote() refuses one that comes later in the same turn.
 */
#include "indicators/AppToastPresenter.h"

#include "core/NotificationManager.h"
#include "indicators/AppToast.h"
#include "platform/base/Logging.h"

#include <QMetaObject>

QUELVOX_LOGGING_CATEGORY(lcAppToastPresenter, "AppToast")

AppToastPresenter::AppToastPresenter(NotificationManager& notes) : m_notes(notes) {
    // The manager is kept by reference and asked again in showPendingNote(), so it has to outlive
    // this object.
    connect(&notes, &NotificationManager::noteShown, this, &AppToastPresenter::takeNote);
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

void AppToastPresenter::takeNote(const QString& title, NotificationType type, double duration,
                                 const NoteSubject& subject) {
    if (!isShownOnScreen(type)) {
        return;
    }
    if (m_toastThisTurn) {
        qCInfo(lcAppToastPresenter) << "a note arrived with a toast of its caller: the toast stays";
        return;
    }
    // Of notes A and B in one turn, B overwrites A, and the call already queued for A shows B.
    m_pendingNote = Note{title, type, duration, subject};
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
            // Both flags are cleared first, so a note or toast raised while the pending one is
            // handled can schedule a turn end of its own.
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
    // Copied out and cleared before anything else is called, so the slot is empty on either path
    // below and a note arriving meanwhile is not wiped.
    const Note note = *m_pendingNote;
    m_pendingNote.reset();
    // Asked now, when the views have taken in the failure: the page that shows it may have been left, or
    // its window hidden, since the work began.
    if (m_notes.isShownInPlace(note.subject)) {
        qCInfo(lcAppToastPresenter) << "no toast for the note: a view on screen shows its failure";
        return;
    }
    AppToast::show(note.title, note.type, note.duration);
}
