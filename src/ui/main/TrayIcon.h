#pragma once

#include <QObject>

#include <memory>

class MenuBarIconState;
class MenuBarManager;
class MenuBarView;
class QSystemTrayIcon;

// The tray entry: the icon state's image, the tray menu, and a left click that opens the window. A
// desktop without a tray still gets the icon the moment a tray appears; until then the main window is
// the way in.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    TrayIcon(MenuBarIconState& iconState, MenuBarManager& manager, QObject* parent = nullptr);
    ~TrayIcon() override;

    QSystemTrayIcon* systemTrayIcon() const { return m_trayIcon; }
    MenuBarView* menu() const { return m_menu.get(); }

private:
    std::unique_ptr<MenuBarView> m_menu;  // a top-level menu: QSystemTrayIcon does not own it
    QSystemTrayIcon* m_trayIcon;
};
