#pragma once

#include "core/NotificationType.h"
#include "platform/base/CancellationToken.h"

#include <QObject>
#include <QString>

#include <optional>

class Clock;

// The process-wide sink for short status notes ("Transcription failed", "Retry successful"). A note is
// logged and published as the current title, type and visibility; it stays visible for its duration,
// and a newer note replaces it and restarts the timer.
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

Q_SIGNALS:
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
