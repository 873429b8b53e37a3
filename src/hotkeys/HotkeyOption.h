#pragma once

#include "platform/desktop/GlobalKey.h"

#include <QList>
#include <QString>

#include <optional>

// The recording-key choices, stored by raw value ("rightOption"). "fn" stays a case so that a stored
// value reads back, but X11 has no Fn key: it is never offered and reads as the default.
enum class HotkeyOption {
    none,
    rightOption,
    leftOption,
    leftControl,
    rightControl,
    fn,
    rightCommand,
    rightShift,
    rightOptionRightShift,
    custom,
};

namespace HotkeyOptions {

// Every case, in the order of the type.
const QList<HotkeyOption>& allCases();
// The cases a picker shows here: all but fn.
const QList<HotkeyOption>& offeredCases();

QString rawValue(HotkeyOption option);
// Nothing for text that is none of the raw values.
std::optional<HotkeyOption> fromRawValue(const QString& rawValue);
// "Right Alt", "Right Alt + Right Shift", ...
QString displayName(HotkeyOption option);
// Every case but none and custom.
bool isModifierKey(HotkeyOption option);
// The physical key of a single-key choice; nothing for none, fn, custom and the combination.
std::optional<GlobalKey> key(HotkeyOption option);

}  // namespace HotkeyOptions
