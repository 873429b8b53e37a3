#pragma once

#include "ui/settings/SettingsSection.h"

class MenuBarManager;
class SettingsToggleRow;

// Tray-only mode: Quelvox out of the taskbar, reached from its tray icon. The switch writes through the
// menu-bar manager, which stores the choice and applies it at once.
class TaskbarIconSection : public SettingsSection {
    Q_OBJECT

public:
    explicit TaskbarIconSection(MenuBarManager& menuBarManager, QWidget* parent = nullptr);

    SettingsToggleRow* toggle() const { return m_toggle; }

private:
    SettingsToggleRow* m_toggle;
};
