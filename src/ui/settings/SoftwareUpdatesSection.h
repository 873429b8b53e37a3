#pragma once

#include "ui/settings/SettingsSection.h"
#include "updates/AppUpdaterController.h"

class CheckForUpdatesView;
class TextLabel;

// The button that asks for an update check now (disabled, not hidden, while no check can start) and,
// beside it, the note that checks also happen by themselves, or, while the button is disabled, why it is.
class SoftwareUpdatesSection : public SettingsSection {
    Q_OBJECT

public:
    static inline const QString kAutomaticNote = QStringLiteral("Updates are checked automatically");
    static inline const QString kNoFeedNote = AppUpdaterController::kNoFeedNote;
    static inline const QString kBusyNote = AppUpdaterController::kBusyNote;

    explicit SoftwareUpdatesSection(AppUpdaterController& updater, QWidget* parent = nullptr);

    CheckForUpdatesView* checkButton() const { return m_check; }
    TextLabel* note() const { return m_note; }

private:
    void showNote();

    AppUpdaterController& m_updater;
    CheckForUpdatesView* m_check;
    TextLabel* m_note;
};
