#pragma once

#include "ui/settings/SettingsSection.h"

class QPushButton;
class SettingsToggleRow;
class TranscriptionState;
class UserDefaults;

// Which recording indicators a dictation shows: the floating recorder (with the button that puts it back
// in its place), the strip at the top of the screen and the tray icon's waveform. Each switch writes
// through the dictation controller, which stores it; a change applies from the next dictation.
class RecorderStyleSection : public SettingsSection {
    Q_OBJECT

public:
    RecorderStyleSection(TranscriptionState& state, UserDefaults& defaults, QWidget* parent = nullptr);

    SettingsToggleRow* floatingWindow() const { return m_floating; }
    SettingsToggleRow* topStrip() const { return m_strip; }
    SettingsToggleRow* trayIcon() const { return m_tray; }
    QPushButton* resetPositionButton() const { return m_resetPosition; }

private:
    SettingsToggleRow* m_floating;
    SettingsToggleRow* m_strip;
    SettingsToggleRow* m_tray;
    QPushButton* m_resetPosition;
};
