#pragma once

#include "ui/settings/SettingsSection.h"

#include <QList>

class InputLevelBlock;
class MicrophoneRow;
class QPushButton;
class SegmentedPicker;
class TextLabel;
class UserDefaults;
struct AudioPaneServices;

// Which microphone dictation records from: the desktop's default or one the user picks from the
// listed microphones, the input level of the one in use, and a refresh of the list. Everything shown
// is the device manager's; the section follows its changes and the sound server's default at once.
class MicrophoneSection : public SettingsSection {
    Q_OBJECT

public:
    MicrophoneSection(AudioPaneServices& services, UserDefaults& defaults, QWidget* parent = nullptr);

    SegmentedPicker* modePicker() const { return m_modePicker; }
    TextLabel* modeExplanation() const { return m_modeExplanation; }
    QList<MicrophoneRow*> rows() const { return m_rows; }
    // "No audio input devices found", shown while no microphone is listed.
    QWidget* emptyState() const { return m_emptyState; }
    InputLevelBlock* inputLevel() const { return m_inputLevel; }
    QPushButton* refreshButton() const { return m_refresh; }

private:
    void showMode();
    void showDevices();

    AudioPaneServices& m_services;
    SegmentedPicker* m_modePicker;
    TextLabel* m_modeExplanation;
    QWidget* m_emptyState;
    QWidget* m_list;
    QList<MicrophoneRow*> m_rows;
    InputLevelBlock* m_inputLevel;
    QWidget* m_levelDivider = nullptr;
    QPushButton* m_refresh;
};
