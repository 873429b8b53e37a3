#pragma once

#include "app/TranscriptionState.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

class Clock;
class ModelStore;
class UserDefaults;

// The tray side of the app: whether Quelvox lives in the tray only ("IsMenuBarOnly": no window at
// start), the objects the tray menu works with, and opening the main window on a given page.
class MenuBarManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMenuBarOnly READ isMenuBarOnly WRITE setMenuBarOnly NOTIFY isMenuBarOnlyChanged)

public:
    static inline const QString menuBarOnlyKey = QStringLiteral("IsMenuBarOnly");
    // The window must be up before a page is chosen in it, or the request reaches no view.
    static constexpr std::chrono::milliseconds kNavigationDelay{100};

    explicit MenuBarManager(UserDefaults& defaults, QObject* parent = nullptr);
    MenuBarManager(UserDefaults& defaults, Clock& clock, QObject* parent = nullptr);

    bool isMenuBarOnly() const { return m_isMenuBarOnly; }
    // Stored in the user defaults; takes effect at the next start.
    void setMenuBarOnly(bool menuBarOnly);

    // Done once by the launch wiring.
    void configure(ModelStore* modelContainer, TranscriptionState* transcriptionState);
    ModelStore* modelContainer() const { return m_modelContainer; }
    TranscriptionState* transcriptionState() const { return m_transcriptionState; }

    void openMainWindow();
    // Opens the main window, then, kNavigationDelay later, posts navigateToDestination with the
    // destination in the user information.
    void openMainWindowAndNavigate(const QString& destination);

Q_SIGNALS:
    void isMenuBarOnlyChanged();

private:
    UserDefaults& m_defaults;
    Clock& m_clock;
    bool m_isMenuBarOnly;
    ModelStore* m_modelContainer = nullptr;
    QPointer<TranscriptionState> m_transcriptionState;
};
