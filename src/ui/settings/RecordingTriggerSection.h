#pragma once

#include "ui/settings/SettingsSection.h"

class HotkeyManager;
class HotkeyPicker;
class KeyboardDevicesRow;
class QAbstractButton;
class QCheckBox;
class QSlider;
class Recorder;
class SettingsToggleRow;
class ShortcutRecorder;
class TextLabel;
class UserDefaults;

// What starts and stops a recording: the primary and the optional second recording key (with a recorded
// shortcut for "Custom"), the middle-button hold and its delay, the quick tap into hands-free recording,
// on Wayland reading the keyboards themselves, and the warm microphone. The key choices go through the
// hotkey manager, whose rules (never both keys none) run on every choice; the page shows what the manager
// kept.
class RecordingTriggerSection : public SettingsSection {
    Q_OBJECT

public:
    // The activation delay's slider: 100 to 1000 ms in steps of 50.
    static constexpr int kDelayStep = 50;
    static constexpr int kMinimumDelay = 100;
    static constexpr int kMaximumDelay = 1000;

    RecordingTriggerSection(HotkeyManager& hotkeys, Recorder& recorder, UserDefaults& defaults,
                            QWidget* parent = nullptr);

    HotkeyPicker* primaryPicker() const { return m_primary; }
    HotkeyPicker* secondaryPicker() const { return m_secondary; }
    ShortcutRecorder* primaryRecorder() const { return m_primaryRecorder; }
    ShortcutRecorder* secondaryRecorder() const { return m_secondaryRecorder; }
    // Shown while the key is "Custom" and no shortcut is recorded for it.
    TextLabel* primaryUnrecordedNote() const { return m_primaryUnrecorded; }
    TextLabel* secondaryUnrecordedNote() const { return m_secondaryUnrecorded; }
    QWidget* secondaryBlock() const { return m_secondaryBlock; }
    QAbstractButton* addSecondButton() const { return m_addSecond; }
    QAbstractButton* removeSecondButton() const { return m_removeSecond; }
    QCheckBox* middleClickToggle() const { return m_middleClick; }
    QWidget* delayRow() const { return m_delayRow; }
    QSlider* delaySlider() const { return m_delaySlider; }
    TextLabel* delayText() const { return m_delayText; }
    SettingsToggleRow* quickTap() const { return m_quickTap; }
    SettingsToggleRow* keepMicReady() const { return m_keepMicReady; }
    KeyboardDevicesRow* keyboardDevices() const { return m_keyboardDevices; }

    bool showsSecondaryHotkey() const { return m_showSecondaryHotkey; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildPrimary();
    void applyColours();
    QWidget* buildSecondary();
    QWidget* buildMiddleClick();
    void refresh();

    HotkeyManager& m_hotkeys;
    // Set by "Add second shortcut" and dropped by "Remove"; lives as long as the page.
    bool m_showSecondaryHotkey = false;

    HotkeyPicker* m_primary = nullptr;
    ShortcutRecorder* m_primaryRecorder = nullptr;
    TextLabel* m_primaryUnrecorded = nullptr;
    QWidget* m_secondaryBlock = nullptr;
    HotkeyPicker* m_secondary = nullptr;
    ShortcutRecorder* m_secondaryRecorder = nullptr;
    TextLabel* m_secondaryUnrecorded = nullptr;
    QAbstractButton* m_removeSecond = nullptr;
    QAbstractButton* m_addSecond = nullptr;
    QCheckBox* m_middleClick = nullptr;
    QWidget* m_delayRow = nullptr;
    QSlider* m_delaySlider = nullptr;
    TextLabel* m_delayText = nullptr;
    SettingsToggleRow* m_quickTap = nullptr;
    SettingsToggleRow* m_keepMicReady = nullptr;
    KeyboardDevicesRow* m_keyboardDevices = nullptr;
};
