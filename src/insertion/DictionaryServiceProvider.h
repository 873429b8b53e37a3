#pragma once

#include "platform/base/Clock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class NotificationCenter;
class Pasteboard;

// Adds text that the user selected in any program to the dictionary: Quelvox owns "com.quelvox.app" on
// the session bus and serves, at "/com/quelvox/app", AddToDictionary(s) (interface
// "com.quelvox.app.Dictionary") and the desktop's application interface, whose launcher action
// "add-to-dictionary" takes the current selection (PRIMARY). The window comes forward and the
// add-to-dictionary sheet opens with the text. Main thread.
//
// Any program may call, as often as it likes: a call is answered at once, before the window or the
// sheet is touched, and a burst opens one sheet, with the text of the last call taken. Beyond
// kMaxRequestsPerSecond, calls are refused with kBusyError, so that a flood costs the main thread no
// more than its answers and a dictation started meanwhile is not kept waiting.
class DictionaryServiceProvider : public QObject {
    Q_OBJECT

public:
    struct Services {
        NotificationCenter& notifications;
        Pasteboard& pasteboard;
        // Brings the main window forward (and the application with it).
        std::function<void()> showMainWindow;
        Clock& clock = Clock::system();
    };

    static inline const QString kServiceName = QStringLiteral("com.quelvox.app");
    static inline const QString kObjectPath = QStringLiteral("/com/quelvox/app");
    static inline const QString kNoTextSelectedError = QStringLiteral("com.quelvox.app.Error.NoTextSelected");
    static inline const QString kTextTooLongError = QStringLiteral("com.quelvox.app.Error.TextTooLong");
    static inline const QString kBusyError = QStringLiteral("com.quelvox.app.Error.Busy");
    static inline const QString kNoTextSelectedMessage = QStringLiteral("No text was selected.");
    static inline const QString kBusyMessage = QStringLiteral("Quelvox is busy; try again in a moment.");
    static constexpr qsizetype kMaxCharacters = 4096;
    // More than a person selecting words can ask for; a program asking faster is refused.
    static constexpr int kMaxRequestsPerSecond = 3;
    // Lets the requests of a burst gather, so that it opens one sheet with the last text.
    static constexpr std::chrono::milliseconds kSheetSettle{50};

    explicit DictionaryServiceProvider(Services services, QObject* parent = nullptr);

    // Owns the name and serves the object on `bus`; false when the name is taken or the bus is absent.
    bool registerService(QDBusConnection bus = QDBusConnection::sessionBus());
    void unregisterService();

    enum class Outcome { shown, noTextSelected, textTooLong, busy };
    // The service itself: trims, checks, and, when the pace allows, brings the window forward and asks
    // for the sheet just after returning (`shown`).
    Outcome addToDictionary(const QString& text);
    // The launcher action: the same with the current selection.
    void addSelectionToDictionary();
    void activate();

    // D-Bus entry points (see the adaptors).
    void handleAddToDictionary(const QString& text, const QDBusMessage& message);

private:
    // Counts a request against the pace; false when it must be refused.
    bool admitRequest();
    Outcome offer(const QString& text, bool needsAdmission);
    void presentPending();

    Services m_services;
    QDBusConnection m_bus;
    bool m_registered = false;
    std::deque<Clock::Instant> m_recentRequests;  // admitted in the last second
    std::optional<QString> m_pendingText;         // taken, waiting for the sheet
};
