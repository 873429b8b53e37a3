#pragma once

#include "hotkeys/HotkeyOption.h"
#include "ui/onboarding/StepPage.h"

#include <QList>

class KeyRoutePanel;
class Keycap;
class QComboBox;
class ShortcutRecorder;

// Step 3: the recording key. A choice is stored at once through the hotkey manager (and works at once);
// "Custom" shows the recorder of the custom dictation shortcut.
class RecordingKeyStep : public StepPage {
    Q_OBJECT

public:
    // The keys offered, in this order.
    static const QList<HotkeyOption>& offeredKeys();

    explicit RecordingKeyStep(OnboardingModel& model, QWidget* parent = nullptr);

    Keycap* keycap() const { return m_keycap; }
    QComboBox* picker() const { return m_picker; }
    // Present only while the key is custom.
    ShortcutRecorder* recorder() const { return m_recorder; }
    KeyRoutePanel* routePanel() const { return m_routePanel; }
    bool isMoving() const override;

protected:
    void refresh() override;

private:
    HotkeyOption currentOption() const;
    void fillPicker(HotkeyOption current);

    Keycap* m_keycap;
    QComboBox* m_picker;
    QWidget* m_action;
    ShortcutRecorder* m_recorder = nullptr;
    KeyRoutePanel* m_routePanel;
};
