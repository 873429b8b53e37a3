#include "audio/SoundTheme.h"

namespace {

struct ThemeRow {
    SoundTheme theme;
    const char* rawValue;
    const char* start;
    const char* stop;
    const char* cancel;
};

// The custom row only fills the triple's type: picking Custom keeps whatever cues were chosen.
constexpr ThemeRow kThemes[] = {
    {SoundTheme::taps, "Taps", "bundled:tap-hi", "bundled:tap-lo", "bundled:computer-1"},
    {SoundTheme::claps, "Claps", "bundled:claps-hi", "bundled:claps-lo", "bundled:computer-1"},
    {SoundTheme::computer, "Computer", "bundled:computer-1", "bundled:computer-2", "bundled:computer-3"},
    {SoundTheme::kalimba, "Kalimba", "bundled:kalimba-start", "bundled:kalimba-stop", "bundled:kalimba-cancel"},
    {SoundTheme::kalimbaTone, "Kalimba Tone", "bundled:kalimba-tone-start", "bundled:kalimba-tone-stop",
     "bundled:kalimba-tone-cancel"},
    {SoundTheme::marimba, "Marimba", "bundled:marimba-start", "bundled:marimba-stop", "bundled:marimba-cancel"},
    {SoundTheme::eightOhEightAttack, "808 Attack", "bundled:808-attack-start", "bundled:808-attack-stop",
     "bundled:808-attack-cancel"},
    {SoundTheme::eightOhEightTone, "808 Tone", "bundled:808-tone-start", "bundled:808-tone-stop",
     "bundled:808-tone-cancel"},
    {SoundTheme::gentle, "Gentle", "bundled:gentle-start", "bundled:gentle-stop", "bundled:gentle-cancel"},
    {SoundTheme::subtle, "Subtle", "Morse", "Tink", "Purr"},
    {SoundTheme::classic, "Classic", "Ping", "Pop", "Basso"},
    {SoundTheme::system, "System", "Tink", "Pop", "Basso"},
    {SoundTheme::custom, "Custom", "Tink", "Pop", "Basso"},
};

const ThemeRow& rowOf(SoundTheme theme) {
    for (const ThemeRow& row : kThemes) {
        if (row.theme == theme) {
            return row;
        }
    }
    return kThemes[0];
}

}  // namespace

QString soundThemeRawValue(SoundTheme theme) {
    return QString::fromUtf8(rowOf(theme).rawValue);
}

SoundTheme soundThemeFromRawValue(const QString& rawValue) {
    for (const ThemeRow& row : kThemes) {
        if (rawValue == QLatin1String(row.rawValue)) {
            return row.theme;
        }
    }
    return SoundTheme::taps;
}

SoundTriple soundThemeSounds(SoundTheme theme) {
    const ThemeRow& row = rowOf(theme);
    return SoundTriple{QString::fromUtf8(row.start), QString::fromUtf8(row.stop), QString::fromUtf8(row.cancel)};
}

SoundTheme soundThemeOf(const SoundTriple& cues) {
    for (const SoundTheme theme : kAllSoundThemes) {
        if (theme != SoundTheme::custom && soundThemeSounds(theme) == cues) {
            return theme;
        }
    }
    return SoundTheme::custom;
}
