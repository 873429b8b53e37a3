#include "ui/main/TrayIcon.h"

#include "indicators/MenuBarIconState.h"
#include "platform/Logging.h"
#include "ui/main/MenuBarManager.h"
#include "ui/main/MenuBarView.h"

#include <QSystemTrayIcon>

QUELVOX_LOGGING_CATEGORY(lcTrayIcon, "TrayIcon")

TrayIcon::TrayIcon(MenuBarIconState& iconState, MenuBarManager& manager, QObject* parent)
    : QObject(parent),
      m_menu(std::make_unique<MenuBarView>(manager)),
      m_trayIcon(new QSystemTrayIcon(iconState.icon(), this)) {
    m_trayIcon->setToolTip(QStringLiteral("Quelvox"));
    m_trayIcon->setContextMenu(m_menu.get());
    connect(&iconState, &MenuBarIconState::imageChanged, m_trayIcon,
            [this, &iconState] { m_trayIcon->setIcon(iconState.icon()); });
    connect(m_trayIcon, &QSystemTrayIcon::activated, &manager, [&manager](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            manager.openMainWindow();
        }
    });

    static bool reportedMissingTray = false;
    if (!QSystemTrayIcon::isSystemTrayAvailable() && !reportedMissingTray) {
        reportedMissingTray = true;
        qCWarning(lcTrayIcon) << "this desktop has no system tray right now; Quelvox stays reachable through "
                                 "its window and shows the tray icon once a tray appears";
    }
    m_trayIcon->show();
}

TrayIcon::~TrayIcon() {
    // The icon goes first so the tray never points at a menu that is already gone.
    delete m_trayIcon;
}
