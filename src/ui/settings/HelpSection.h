#pragma once

#include "ui/settings/SettingsSection.h"

class QPushButton;
class UserDefaults;

// The way back into the setup wizard: "Re-run" clears the onboarding flag, and the main window shows the
// wizard from its first step at once. "Show" asks for the troubleshooting steps of the Permissions tab.
class HelpSection : public SettingsSection {
    Q_OBJECT

public:
    explicit HelpSection(UserDefaults& defaults, QWidget* parent = nullptr);

    QPushButton* rerunButton() const { return m_rerun; }
    QPushButton* troubleshootingButton() const { return m_troubleshooting; }

Q_SIGNALS:
    void troubleshootingRequested();

private:
    QPushButton* m_rerun;
    QPushButton* m_troubleshooting;
};
