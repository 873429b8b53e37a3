#pragma once

#include "ui/settings/SettingsSection.h"

class LoginItem;
class SettingsToggleRow;

// Whether Quelvox starts at login: the switch shows the autostart entry as it is on disk, read again when
// the section is shown and after every click, so a write that failed never looks done.
class LaunchAtLoginSection : public SettingsSection {
    Q_OBJECT

public:
    explicit LaunchAtLoginSection(LoginItem& loginItem, QWidget* parent = nullptr);

    SettingsToggleRow* toggle() const { return m_toggle; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();

    LoginItem& m_loginItem;
    SettingsToggleRow* m_toggle;
};
