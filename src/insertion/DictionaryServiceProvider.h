#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>

class NotificationCenter;
class Pasteboard;

// Adds text that the user selected in any program to the dictionary: Quelvox owns "com.quelvox.app" on
// the session bus and serves, at "/com/quelvox/app", AddToDictionary(s) (interface
// "com.quelvox.app.Dictionary") and the desktop's application interface, whose launcher action
// "add-to-dictionary" takes the current selection (PRIMARY). The window comes forward and the
// add-to-dictionary sheet opens with the text. Main thread.
class DictionaryServiceProvider : public QObject {
    Q_OBJECT

public:
    struct Services {
        NotificationCenter& notifications;
        Pasteboard& pasteboard;
        // Brings the main window forward (and the application with it).
        std::function<void()> showMainWindow;
    };

    static inline const QString kServiceName = QStringLiteral("com.quelvox.app");
    static inline const QString kObjectPath = QStringLiteral("/com/quelvox/app");
    static inline const QString kNoTextSelectedError = QStringLiteral("com.quelvox.app.Error.NoTextSelected");
    static inline const QString kTextTooLongError = QStringLiteral("com.quelvox.app.Error.TextTooLong");
    static inline const QString kNoTextSelectedMessage = QStringLiteral("No text was selected.");
    static constexpr qsizetype kMaxCharacters = 4096;

    explicit DictionaryServiceProvider(Services services, QObject* parent = nullptr);

    // Owns the name and serves the object on `bus`; false when the name is taken or the bus is absent.
    bool registerService(QDBusConnection bus = QDBusConnection::sessionBus());
    void unregisterService();

    enum class Outcome { shown, noTextSelected, textTooLong };
    // The service itself: trims, checks, brings the window forward and asks for the sheet.
    Outcome addToDictionary(const QString& text);
    // The launcher action: the same with the current selection.
    void addSelectionToDictionary();
    void activate();

    // D-Bus entry points (see the adaptors).
    void handleAddToDictionary(const QString& text, const QDBusMessage& message);

private:
    Services m_services;
    QDBusConnection m_bus;
    bool m_registered = false;
};
