#pragma once

#include "core/NotificationType.h"
#include "platform/base/CancellationToken.h"

#include <QObject>
#include <QString>

#include <optional>

class Clock;

// The process-wide sink for short status notes ("Transcription failed", "Retry successful"). A note is
// logged and published as the current title, type and visibility; it stays visible for its duration,
// and a newer note replaces it and restarts the timer. Each note is also announced (noteShown), so that
// the app can put on screen the ones the user must not miss; a caller that shows a note's failure in
// place itself (a page's own failure text) says so right after the note (markShownInPlace).
class NotificationManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)

public:
    explicit NotificationManager(Clock& clock, QObject* parent = nullptr);

    static NotificationManager& shared();

    std::optional<QString> currentTitle() const { return m_currentTitle; }
    std::optional<NotificationType> currentType() const { return m_currentType; }
    bool isVisible() const { return m_isVisible; }

    void showNotification(const QString& title, NotificationType type, double duration);
    // Hides the current note at once and stops its timer.
    void dismiss();

    // The latest note is already on screen where the user looks (a page's or a sheet's own failure
    // text): nothing needs to repeat it. Called in the same turn of the event loop as the note.
    void markShownInPlace();

Q_SIGNALS:
    // Every note, as it arrives.
    void noteShown(const QString& title, NotificationType type, double duration);
    void latestShownInPlace();
    void currentTitleChanged();
    void currentTypeChanged();
    void isVisibleChanged();

private:
    void setVisible(bool visible);

    Clock& m_clock;
    std::optional<QString> m_currentTitle;
    std::optional<NotificationType> m_currentType;
    bool m_isVisible = false;
    std::optional<CancellationToken> m_dismissTask;
};
