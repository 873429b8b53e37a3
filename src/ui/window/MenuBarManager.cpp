#include "ui/window/MenuBarManager.h"

#include "controller/TranscriptionState.h"
#include "core/AppNotifications.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/x11/ActivationPolicy.h"
#include "ui/window/WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

QUELVOX_LOGGING_CATEGORY(lcMenuBarManager, "MenuBarManager")

MenuBarManager::MenuBarManager(UserDefaults& defaults, Clock& clock, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_clock(clock),
      m_isMenuBarOnly(defaults.boolValue(menuBarOnlyKey, false)) {
    qCInfo(lcMenuBarManager) << (m_isMenuBarOnly ? "tray only" : "window and tray");
    updateAppActivationPolicy();
    // A write made elsewhere (the settings page binds the key) takes effect too.
    m_defaults.observe(menuBarOnlyKey, this, [this] {
        const bool menuBarOnly = m_defaults.boolValue(menuBarOnlyKey, false);
        if (menuBarOnly != m_isMenuBarOnly) {
            m_isMenuBarOnly = menuBarOnly;
            Q_EMIT isMenuBarOnlyChanged();
            updateAppActivationPolicy();
        }
    });
    // Every window of the process that closes.
    if (qApp != nullptr) {
        qApp->installEventFilter(this);
    }
}

MenuBarManager::~MenuBarManager() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

void MenuBarManager::setMenuBarOnly(bool menuBarOnly) {
    const bool changed = menuBarOnly != m_isMenuBarOnly;
    m_isMenuBarOnly = menuBarOnly;
    if (changed) {
        Q_EMIT isMenuBarOnlyChanged();
    }
    m_defaults.setBool(menuBarOnlyKey, menuBarOnly);
    updateAppActivationPolicy();
}

void MenuBarManager::configure(ModelStore* modelContainer, TranscriptionState* transcriptionState) {
    m_modelContainer = modelContainer;
    m_transcriptionState = transcriptionState;
}

void MenuBarManager::updateAppActivationPolicy() {
    if (m_isMenuBarOnly) {
        // The main window, when open, stays open; it only leaves the taskbar.
        ActivationPolicy::set(ActivationPolicy::Policy::accessory);
        return;
    }
    ActivationPolicy::set(ActivationPolicy::Policy::regular);
    if (WindowManager::shared().resolveMainWindow() != nullptr) {  // none yet at start
        WindowManager::shared().showMainWindow();
    }
}

bool MenuBarManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        windowDidClose();
    }
    return QObject::eventFilter(watched, event);
}

void MenuBarManager::windowDidClose() {
    if (!m_isMenuBarOnly) {
        return;
    }
    m_clock.schedule(kCloseScanDelay, this, [this] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && ActivationPolicy::isOrdinaryWindow(window->windowHandle())) {
                return;  // an ordinary window is still open: it keeps its taskbar entry
            }
        }
        ActivationPolicy::set(ActivationPolicy::Policy::accessory);
    });
}

bool MenuBarManager::showMainWindow() {
    // In tray-only mode the window shows in the taskbar for as long as it is open: a window that is
    // neither in front nor in the taskbar is one the user cannot find.
    ActivationPolicy::set(ActivationPolicy::Policy::regular);
    return WindowManager::shared().showMainWindow() != nullptr;
}

void MenuBarManager::openMainWindowAndNavigate(const QString& destination) {
    qCInfo(lcMenuBarManager).noquote() << "Navigating to" << destination;
    if (!showMainWindow()) {
        qCCritical(lcMenuBarManager) << "Unable to show main window for navigation";
        return;
    }
    m_clock.schedule(kNavigationDelay, this, [destination] {
        NotificationCenter::defaultCenter().post(AppNotifications::makeNavigateToDestination(destination));
    });
}
