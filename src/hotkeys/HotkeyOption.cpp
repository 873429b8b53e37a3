/*
 * One table ties each recording-key choice to its stored text, its label and its physical key, and
 * the functions below read from it. Lookups by option go through info(), while fromRawValue()
 * scans the same rows from text back to option. A choice therefore needs a row of its own before
 * its text, label and key can be found.
 */
#include "hotkeys/HotkeyOption.h"

namespace {

struct OptionInfo {
    HotkeyOption option;
    const char* rawValue;
    const char* displayName;
    std::optional<GlobalKey> key;
};

// Display names in this platform's words: Option is Alt, Command is Super.
const OptionInfo kOptions[] = {
    {HotkeyOption::none, "none", "None", std::nullopt},
    {HotkeyOption::rightOption, "rightOption", "Right Alt", GlobalKey::rightAlt},
    {HotkeyOption::leftOption, "leftOption", "Left Alt", GlobalKey::leftAlt},
    {HotkeyOption::leftControl, "leftControl", "Left Control", GlobalKey::leftControl},
    {HotkeyOption::rightControl, "rightControl", "Right Control", GlobalKey::rightControl},
    {HotkeyOption::fn, "fn", "Fn (Globe)", std::nullopt},
    {HotkeyOption::rightCommand, "rightCommand", "Right Super", GlobalKey::rightSuper},
    {HotkeyOption::rightShift, "rightShift", "Right Shift", GlobalKey::rightShift},
    {HotkeyOption::rightOptionRightShift, "rightOptionRightShift", "Right Alt + Right Shift", std::nullopt},
    {HotkeyOption::custom, "custom", "Custom", std::nullopt},
};

const OptionInfo& info(HotkeyOption option) {
    for (const OptionInfo& candidate : kOptions) {
        if (candidate.option == option) {
            return candidate;
        }
    }
    // An option without a row gets the first row, so "none" has to stay at the top of the table.
    return kOptions[0];
}

}  // namespace

namespace HotkeyOptions {

const QList<HotkeyOption>& allCases() {
    static const QList<HotkeyOption> cases = [] {
        QList<HotkeyOption> all;
        for (const OptionInfo& option : kOptions) {
            all.append(option.option);
        }
        return all;
    }();
    return cases;
}

const QList<HotkeyOption>& offeredCases() {
    static const QList<HotkeyOption> cases = [] {
        // Works on a copy, so taking fn out leaves the list of allCases() whole.
        QList<HotkeyOption> offered = allCases();
        offered.removeAll(HotkeyOption::fn);
        return offered;
    }();
    return cases;
}

QString rawValue(HotkeyOption option) {
    return QString::fromLatin1(info(option).rawValue);
}

std::optional<HotkeyOption> fromRawValue(const QString& rawValue) {
    // The match is exact, case included: "rightOption" is found, "RightOption" gives nothing.
    for (const OptionInfo& option : kOptions) {
        if (rawValue == QLatin1String(option.rawValue)) {
            return option.option;
        }
    }
    return std::nullopt;
}

QString displayName(HotkeyOption option) {
    return QString::fromUtf8(info(option).displayName);
}

// True for fn and the Alt and Shift pair as well, although key() has nothing for them, so callers
// still have to check key().
bool isModifierKey(HotkeyOption option) {
    return option != HotkeyOption::none && option != HotkeyOption::custom;
}

std::optional<GlobalKey> key(HotkeyOption option) {
    return info(option).key;
}

}  // namespace HotkeyOptions
