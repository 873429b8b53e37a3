#pragma once

#include <QString>

#include <array>
#include <optional>

class UserDefaults;

// The style a dictation is rewritten in. The raw value is both the name the settings show and the value
// stored under "LocalPolishMode". Clean up is the careful one: it never rewords, and the question skip,
// the token limit, the acceptance test and the server's sampling treat it apart.
enum class LocalPolishMode { cleanup, email, notes, code, casual, custom };

// Every case, in the order the settings list them.
inline constexpr std::array<LocalPolishMode, 6> kAllLocalPolishModes = {
    LocalPolishMode::cleanup, LocalPolishMode::email,  LocalPolishMode::notes,
    LocalPolishMode::code,    LocalPolishMode::casual, LocalPolishMode::custom,
};

// "Clean up", "Email", "Notes", "Code", "Casual", "Custom".
QString localPolishModeRawValue(LocalPolishMode mode);
// The case with exactly that raw value; none for any other text.
std::optional<LocalPolishMode> localPolishModeFromRawValue(const QString& rawValue);
// The stored mode; Clean up when the key is unset or holds any other text.
LocalPolishMode currentLocalPolishMode(const UserDefaults& defaults);
// The style text given to the model. Custom uses the stored instructions exactly as stored when they hold
// anything but white space, else the Clean up style.
QString localPolishModeSystemPrompt(LocalPolishMode mode, const UserDefaults& defaults);
