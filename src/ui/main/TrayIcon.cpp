#include "ui/main/TrayIcon.h"

#include "indicators/MenuBarIconState.h"
#include "platform/base/Logging.h"
#include "ui/main/MenuBarActions.h"
#include "ui/main/MenuBarView.h"

#include <QMenu>
#include <QSystemTrayIcon>

QUELVOX_LOGGING_CATEGORY(lcTrayIcon, "TrayIcon")

TrayIcon::TrayIcon(MenuBarIconState& iconState, MenuBarActions& actions, QObject* parent)
    : QObject(parent),
      m_actions(actions),
      m_menu(std::make_unique<QMenu>(QStringLiteral("Quelvox"))),
      m_trayIcon(new QSystemTrayIcon(iconState.icon(), this)) {
    m_menu->addAction(actions.toggleRecorder());
    m_menu->addAction(actions.stopRecording());
    m_menu->addAction(actions.cancelRecording());
    m_menu->addAction(actions.resetRecorderPosition());
    m_menu->addAction(actions.pasteLastTranscription());
    m_menu->addAction(actions.history());
    m_menu->addSeparator();
    m_menu->addMenu(actions.modelMenu());
    m_menu->addMenu(actions.audioInputMenu());
    m_menu->addMenu(actions.soundMenu());
    m_menu->addMenu(actions.hotkeyMenu());
    m_menu->addSeparator();
    m_menu->addAction(actions.settings());
    m_menu->addAction(actions.taskbarIcon());
    m_menu->addAction(actions.launchAtLogin());
    m_menu->addSeparator();
    m_menu->addAction(actions.sendFeedback());
    m_menu->addAction(actions.checkForUpdates());
    m_menu->addAction(actions.quit());
    connect(m_menu.get(), &QMenu::aboutToShow, &actions, &MenuBarActions::refreshLaunchAtLogin);
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { Q_EMIT menuOpenChanged(true); });
    connect(m_menu.get(), &QMenu::aboutToHide, this, [this] { Q_EMIT menuOpenChanged(false); });

    m_trayIcon->setToolTip(QStringLiteral("Quelvox"));
    m_trayIcon->setContextMenu(m_menu.get());
    connect(&iconState, &MenuBarIconState::iconChanged, m_trayIcon,
            [this, &iconState] { m_trayIcon->setIcon(iconState.icon()); });
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            togglePopup();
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
    delete m_popup;
    // The icon goes first so the tray never points at a menu that is already gone.
    delete m_trayIcon;
}

void TrayIcon::togglePopup() {
    // The guarded pointer is read once: a popup that goes between two reads is never touched.
    if (MenuBarView* open = m_popup.data(); open != nullptr && open->isVisible()) {
        open->close();
        return;
    }
    // The press on the icon that closed the open popup comes back to us as a click: that click only
    // closes it.
    if (m_sinceClosed.isValid() && m_sinceClosed.elapsed() < kReopenGuardMilliseconds) {
        return;
    }
    if (!m_popup) {
        m_popup = new MenuBarView(m_actions);
        connect(m_popup, &MenuBarView::closed, this, [this] {
            m_sinceClosed.start();
            Q_EMIT menuOpenChanged(false);
        });
    }
    m_popup->popUp(m_trayIcon->geometry());
    Q_EMIT menuOpenChanged(true);
}
