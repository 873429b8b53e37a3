#pragma once

#include "ui/settings/SettingsSection.h"

class QPushButton;
class UserDefaults;

// The way back into the setup wizard: "Re-run" clears the onboarding flag, and the main window shows the
// wizard from its first step at once.
class HelpSection : public SettingsSection {
    Q_OBJECT

public:
    explicit HelpSection(UserDefaults& defaults, QWidget* parent = nullptr);

    QPushButton* rerunButton() const { return m_rerun; }

private:
    QPushButton* m_rerun;
};
