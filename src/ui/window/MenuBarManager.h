#pragma once

#include "controller/TranscriptionState.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

class Clock;
class ModelStore;
class UserDefaults;

// Tray-only mode: the user's choice to run Quelvox without a taskbar entry, living in the tray alone.
// The choice ("IsMenuBarOnly") becomes the activation policy: regular windows show in the taskbar;
// in tray-only mode ordinary windows leave it, except while the main window is open on the tray's
// request. Also opens the main window at a named page for the tray.
class MenuBarManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMenuBarOnly READ isMenuBarOnly WRITE setMenuBarOnly NOTIFY isMenuBarOnlyChanged)

public:
    static inline const QString menuBarOnlyKey = QStringLiteral("IsMenuBarOnly");
    // The window must be up before a page is chosen in it, or the request reaches no view.
    static constexpr std::chrono::milliseconds kNavigationDelay{100};
    // Closing windows settle before the scan for one still open.
    static constexpr std::chrono::milliseconds kCloseScanDelay{100};

    MenuBarManager(UserDefaults& defaults, Clock& clock, QObject* parent = nullptr);
    ~MenuBarManager() override;

    bool isMenuBarOnly() const { return m_isMenuBarOnly; }
    // Every write publishes the value, stores it and applies the policy, also when it does not change.
    void setMenuBarOnly(bool menuBarOnly);

    // Done once by the launch wiring.
    void configure(ModelStore* modelContainer, TranscriptionState* transcriptionState);
    ModelStore* modelContainer() const { return m_modelContainer; }
    TranscriptionState* transcriptionState() const { return m_transcriptionState; }

    // Shows the main window in front, in the taskbar whatever the mode for as long as it is open; false
    // when there is no main window.
    bool showMainWindow();
    // Shows the main window so and, kNavigationDelay later, posts navigateToDestination with the
    // destination in the user information.
    void openMainWindowAndNavigate(const QString& destination);

Q_SIGNALS:
    void isMenuBarOnlyChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateAppActivationPolicy();
    void windowDidClose();

    UserDefaults& m_defaults;
    Clock& m_clock;
    bool m_isMenuBarOnly;
    ModelStore* m_modelContainer = nullptr;
    QPointer<TranscriptionState> m_transcriptionState;
};
