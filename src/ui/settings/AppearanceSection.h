#pragma once

#include "ui/settings/SettingsSection.h"

class SegmentedPicker;
class UserDefaults;

// The colour appearance: follow the system, or always light, or always dark. The choice is stored and
// the application's palette follows the stored value at once.
class AppearanceSection : public SettingsSection {
    Q_OBJECT

public:
    static constexpr int kPickerMaxWidth = 300;

    explicit AppearanceSection(UserDefaults& defaults, QWidget* parent = nullptr);

    SegmentedPicker* picker() const { return m_picker; }

private:
    void showStored();

    UserDefaults& m_defaults;
    SegmentedPicker* m_picker;
};
