#include "ui/settings/HotkeyPicker.h"

#include <QSignalBlocker>

HotkeyPicker::HotkeyPicker(QWidget* parent) : QComboBox(parent) {
    setFixedWidth(kWidth);
    for (const HotkeyOption option : HotkeyOptions::offeredCases()) {
        addItem(HotkeyOptions::displayName(option), HotkeyOptions::rawValue(option));
    }
    connect(this, &QComboBox::activated, this, [this](int) { Q_EMIT optionChosen(option()); });
}

HotkeyOption HotkeyPicker::option() const {
    return HotkeyOptions::fromRawValue(currentData().toString()).value_or(HotkeyOption::none);
}

void HotkeyPicker::showOption(HotkeyOption option) {
    const QSignalBlocker quiet(this);
    int index = findData(HotkeyOptions::rawValue(option));
    if (index < 0) {
        // A choice this desktop does not offer, still stored: shown as it is, not replaced behind the user's back.
        addItem(HotkeyOptions::displayName(option), HotkeyOptions::rawValue(option));
        index = count() - 1;
    }
    setCurrentIndex(index);
}
