#pragma once

#include <QString>

#include <array>

// The three sound keys of a theme (see SoundManager for the key forms).
struct SoundTriple {
    QString start;
    QString stop;
    QString cancel;

    bool operator==(const SoundTriple& other) const = default;
};

// A named set of start, stop and cancel cues. The raw value is the stored form under "soundTheme" and also
// the name the settings show. `custom` stands for cues picked one by one: its triple is never applied.
enum class SoundTheme {
    taps,
    claps,
    computer,
    kalimba,
    kalimbaTone,
    marimba,
    eightOhEightAttack,
    eightOhEightTone,
    gentle,
    subtle,
    classic,
    system,
    custom,
};

// Every case, in the order the theme picker lists them and theme matching tries them.
inline constexpr std::array<SoundTheme, 13> kAllSoundThemes = {
    SoundTheme::taps,
    SoundTheme::claps,
    SoundTheme::computer,
    SoundTheme::kalimba,
    SoundTheme::kalimbaTone,
    SoundTheme::marimba,
    SoundTheme::eightOhEightAttack,
    SoundTheme::eightOhEightTone,
    SoundTheme::gentle,
    SoundTheme::subtle,
    SoundTheme::classic,
    SoundTheme::system,
    SoundTheme::custom,
};

// "Taps", "Claps", ..., "808 Attack", ..., "Custom".
QString soundThemeRawValue(SoundTheme theme);
// The case whose raw value matches exactly; any other text (a value from a newer or older version) is taps.
SoundTheme soundThemeFromRawValue(const QString& rawValue);
SoundTriple soundThemeSounds(SoundTheme theme);
// The first theme, in list order and custom aside, whose three sounds are exactly `cues`; custom when none is.
SoundTheme soundThemeOf(const SoundTriple& cues);
