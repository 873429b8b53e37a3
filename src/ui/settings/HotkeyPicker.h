#pragma once

#include "hotkeys/HotkeyOption.h"

#include <QComboBox>

// A pop-up of the recording-key choices this desktop offers, each by its display name ("Right Alt").
class HotkeyPicker : public QComboBox {
    Q_OBJECT

public:
    static constexpr int kWidth = 200;

    explicit HotkeyPicker(QWidget* parent = nullptr);

    HotkeyOption option() const;
    // Shows `option` without reporting it as the user's choice.
    void showOption(HotkeyOption option);

Q_SIGNALS:
    // The user picked a choice.
    void optionChosen(HotkeyOption option);
};
