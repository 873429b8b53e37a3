#pragma once

#include "audio/ToastPresenter.h"
#include "core/NoteSubject.h"

#include <QObject>
#include <QString>

#include <optional>

class NotificationManager;

// The toasts other subsystems raise, shown as AppToast panels; and every warning and error note among the
// status notes: a failure that leaves the user without what they asked for is seen, not only logged.
// Information and success notes stay in the log.
//
// A note's toast waits for the end of the current turn of the event loop. A toast its caller shows for
// the same failure in that turn takes its place, so one failure never puts two toasts on screen one after
// the other; of several notes in one turn the newest is shown. A failure a view on screen shows at that
// moment (NotificationManager::isShownInPlace: the page that started a download or an import, the first
// run's model step) is not toasted over it: the user reads it once, where it happened.
class AppToastPresenter final : public QObject, public ToastPresenter {
    Q_OBJECT

public:
    explicit AppToastPresenter(NotificationManager& notes);

    void show(const QString& message, NotificationType type, double durationSeconds) override;

    // Whether a note of this kind needs the user's eyes.
    static bool isShownOnScreen(NotificationType type);

private:
    struct Note {
        QString title;
        NotificationType type;
        double duration;
        NoteSubject subject;
    };

    void takeNote(const QString& title, NotificationType type, double duration, const NoteSubject& subject);
    void dropPendingNote(const char* why);
    void showPendingNote();
    // Runs once at the end of this turn: shows the note still pending and starts a new turn.
    void endTurnLater();

    NotificationManager& m_notes;
    std::optional<Note> m_pendingNote;
    bool m_toastThisTurn = false;
    bool m_turnEndScheduled = false;
};
