#pragma once

#include "ui/settings/SettingsSection.h"
#include "updates/AppUpdaterController.h"

class CheckForUpdatesView;
class TextLabel;

// The button that asks for an update check now (disabled, not hidden, while no check can start) and,
// beside it, the note that checks also happen by themselves, or, while the button is disabled, why it is.
// A copy that never checks (built without an update feed) shows no button: one line says where its
// updates come from.
class SoftwareUpdatesSection : public SettingsSection {
    Q_OBJECT

public:
    static inline const QString kAutomaticNote = QStringLiteral("Updates are checked automatically");
    static inline const QString kBusyNote = AppUpdaterController::kBusyNote;

    explicit SoftwareUpdatesSection(AppUpdaterController& updater, QWidget* parent = nullptr);

    CheckForUpdatesView* checkButton() const { return m_check; }
    TextLabel* note() const { return m_note; }
    // Where this copy's updates come from, in place of the button of a copy that never checks.
    TextLabel* source() const { return m_source; }

private:
    void showNote();

    AppUpdaterController& m_updater;
    CheckForUpdatesView* m_check;
    TextLabel* m_note;
    TextLabel* m_source;
};
