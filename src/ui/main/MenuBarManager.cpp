/*
 * Keeps the tray-only setting in step with the user defaults and opens the main window, on a given
 * page if asked. The setter only writes the stored value; the observer set up in the constructor
 * then refreshes the cached flag and signals. Navigation shows the window first and posts the page
 * request later, through the notification center.
 */
#include "ui/main/MenuBarManager.h"

#include "app/AppNotifications.h"
#include "app/TranscriptionState.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/main/WindowManager.h"

QUELVOX_LOGGING_CATEGORY(lcMenuBarManager, "MenuBarManager")

MenuBarManager::MenuBarManager(UserDefaults& defaults, QObject* parent)
    : MenuBarManager(defaults, Clock::system(), parent) {}

MenuBarManager::MenuBarManager(UserDefaults& defaults, Clock& clock, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_clock(clock),
      m_isMenuBarOnly(defaults.boolValue(menuBarOnlyKey, false)) {
    qCInfo(lcMenuBarManager) << (m_isMenuBarOnly ? "tray only" : "window and tray");
    m_defaults.observe(menuBarOnlyKey, this, [this] {
        const bool menuBarOnly = m_defaults.boolValue(menuBarOnlyKey, false);
        // Writing the value already held emits nothing; on a real change the flag is set before
        // the signal, so slots read the new value.
        if (menuBarOnly != m_isMenuBarOnly) {
            m_isMenuBarOnly = menuBarOnly;
            Q_EMIT isMenuBarOnlyChanged();
        }
    });
}

void MenuBarManager::setMenuBarOnly(bool menuBarOnly) {
    // The observer above updates the property and signals, for this and for writes made elsewhere.
    m_defaults.setBool(menuBarOnlyKey, menuBarOnly);
}

void MenuBarManager::configure(ModelStore* modelContainer, TranscriptionState* transcriptionState) {
    // A plain pointer, so the store must outlive its use here, while the QPointer below turns null
    // once the state is destroyed.
    m_modelContainer = modelContainer;
    m_transcriptionState = transcriptionState;
}

void MenuBarManager::openMainWindow() {
    WindowManager::shared().showMainWindow();
}

void MenuBarManager::openMainWindowAndNavigate(const QString& destination) {
    openMainWindow();
    qCInfo(lcMenuBarManager) << "navigating to" << destination;
    // The destination is captured by value, since the caller's string may be gone when this runs
    // 100 ms later.
    m_clock.schedule(kNavigationDelay, this, [destination] {
        NotificationCenter::defaultCenter().post(AppNotifications::makeNavigateToDestination(destination));
    });
}
