/*
 * Builds a settings section around one switch and binds that switch to the manager's tray-only
 * state, with a getter to read it, a setter to write it and a change signal to follow.
 */
#include "ui/settings/TaskbarIconSection.h"

#include "ui/settings/SettingBinding.h"
#include "ui/settings/SettingsToggleRow.h"
#include "ui/window/MenuBarManager.h"

#include <QCheckBox>
#include <QVBoxLayout>

TaskbarIconSection::TaskbarIconSection(MenuBarManager& menuBarManager, QWidget* parent)
    : SettingsSection(QStringLiteral("dockIcon"), QStringLiteral("Taskbar Icon"), QStringLiteral("dock.rectangle"),
                      QStringLiteral("Control whether the app appears in the taskbar"), parent),
      m_toggle(new SettingsToggleRow(QStringLiteral("Hide Taskbar Icon"),
                                     QStringLiteral("Run as a tray-only app. Access settings from the tray icon."))) {
    m_toggle->setObjectName(QStringLiteral("hideTaskbarIcon"));
    content()->addWidget(m_toggle);
    // Both lambdas copy this pointer, so they stay usable after the constructor returns, provided
    // the manager is still alive.
    MenuBarManager* manager = &menuBarManager;
    SettingBinding::bindCheckBox(
        m_toggle->checkBox(), manager, &MenuBarManager::isMenuBarOnlyChanged,
        [manager] { return manager->isMenuBarOnly(); }, [manager](bool on) { manager->setMenuBarOnly(on); });
}
