#pragma once

#include "ui/settings/SettingsSection.h"

class AppUpdaterController;
class CheckForUpdatesView;

// The button that asks for an update check now (disabled, not hidden, while no check can start) and the
// note that checks also happen by themselves.
class SoftwareUpdatesSection : public SettingsSection {
    Q_OBJECT

public:
    explicit SoftwareUpdatesSection(AppUpdaterController& updater, QWidget* parent = nullptr);

    CheckForUpdatesView* checkButton() const { return m_check; }

private:
    CheckForUpdatesView* m_check;
};
