#pragma once

#include "ui/main/MenuBarView.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <memory>

class MenuBarActions;
class MenuBarIconState;
class QMenu;
class QSystemTrayIcon;

// The tray entry: the icon state's image; a left click opens the tray popup at the icon, a right click
// the context menu, both over the same actions. A desktop without a tray still gets the icon the moment
// a tray appears; until then the main window is the way in.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    static constexpr int kReopenGuardMilliseconds = 250;

    TrayIcon(MenuBarIconState& iconState, MenuBarActions& actions, QObject* parent = nullptr);
    ~TrayIcon() override;

    QSystemTrayIcon* systemTrayIcon() const { return m_trayIcon; }
    QMenu* contextMenu() const { return m_menu.get(); }
    // The popup while it exists (made on the first left click).
    MenuBarView* popup() const { return m_popup; }

    // Opens the popup at the icon (at the pointer when the tray gives no place), or closes it when open.
    void togglePopup();

Q_SIGNALS:
    // The popup or the context menu opened or closed: while one is open, the global shortcuts let go of
    // their keys so that it can take them.
    void menuOpenChanged(bool open);

private:
    MenuBarActions& m_actions;
    std::unique_ptr<QMenu> m_menu;  // a top-level menu: QSystemTrayIcon does not own it
    QPointer<MenuBarView> m_popup;
    // Since the popup last closed: a click on the icon that closes the popup must not open it again.
    QElapsedTimer m_sinceClosed;
    QSystemTrayIcon* m_trayIcon;
};
