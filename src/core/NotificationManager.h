#pragma once

#include "core/NoteSubject.h"
#include "core/NotificationType.h"
#include "platform/base/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The process-wide sink for short status notes ("Transcription failed", "Retry successful"). A note is
// logged and published as the current title, type and visibility; it stays visible for its duration,
// and a newer note replaces it and restarts the timer. Each note is also announced (noteShown), so that
// the app can put on screen the ones the user must not miss.
//
// A failure is told once: a view that shows some failures itself (a page's failure line, a model card's
// cause) registers as a place for them, and a note about one of those (its NoteSubject) needs no toast
// while such a view shows it on screen. The view is asked when the toast would go up, not when it
// registered, so a page left or a window hidden since gets the toast again.
class NotificationManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)

public:
    explicit NotificationManager(Clock& clock, QObject* parent = nullptr);

    static NotificationManager& shared();

    std::optional<QString> currentTitle() const { return m_currentTitle; }
    std::optional<NotificationType> currentType() const { return m_currentType; }
    bool isVisible() const { return m_isVisible; }

    void showNotification(const QString& title, NotificationType type, double duration,
                          const NoteSubject& subject = {});
    // Hides the current note at once and stops its timer.
    void dismiss();

    // `view` shows on screen, while `showsNow` says so, what notes about a subject tell; it is forgotten
    // with `view`. `showsNow` decides at the moment of asking: on screen, the window not hidden.
    using ShowsInPlace = std::function<bool(const NoteSubject& subject)>;
    void addPlaceOfFailures(QObject* view, ShowsInPlace showsNow);
    // Whether a view on screen now shows what a note about `subject` tells.
    bool isShownInPlace(const NoteSubject& subject) const;

Q_SIGNALS:
    // Every note, as it arrives.
    void noteShown(const QString& title, NotificationType type, double duration, const NoteSubject& subject);
    void currentTitleChanged();
    void currentTypeChanged();
    void isVisibleChanged();

private:
    void setVisible(bool visible);

    Clock& m_clock;
    std::optional<QString> m_currentTitle;
    std::optional<NotificationType> m_currentType;
    bool m_isVisible = false;
    // Bound to this manager: it never fires once the manager is gone.
    ScheduledCall m_dismissCall;
    struct Place {
        QPointer<QObject> view;
        ShowsInPlace showsNow;
    };
    std::vector<Place> m_places;
};
