/*
 * Pins how sound themes map to their raw-value strings and to their start, stop and cancel sounds.
 * A hand-written table drives the first test in both directions, from theme to text and back; the
 * second feeds in text that matches no raw value. The table is walked by index beside
 * kAllSoundThemes, so adding, removing or reordering a theme needs the same change here.
 */
#include "audio/SoundTheme.h"

#include <gtest/gtest.h>

namespace {

struct ThemeCase {
    SoundTheme theme;
    const char* rawValue;
    const char* start;
    const char* stop;
    const char* cancel;
};

// Written out independently of the implementation's table, in the order the picker lists the themes.
const ThemeCase kThemeTable[] = {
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

TEST(SoundTheme, EveryCaseHasItsRawValueAndSoundsInPickerOrder) {
    // Has to stop the test on a mismatch: the loop is bounded by kAllSoundThemes and would read
    // past the end of a shorter table.
    ASSERT_EQ(std::size(kThemeTable), kAllSoundThemes.size());
    for (std::size_t i = 0; i < kAllSoundThemes.size(); ++i) {
        const ThemeCase& row = kThemeTable[i];
        EXPECT_EQ(kAllSoundThemes[i], row.theme) << row.rawValue;
        EXPECT_EQ(soundThemeRawValue(row.theme), QString::fromUtf8(row.rawValue));
        // Unknown text yields taps, so a failed lookup shows up here in each row but the Taps one.
        EXPECT_EQ(soundThemeFromRawValue(QString::fromUtf8(row.rawValue)), row.theme) << row.rawValue;
        const SoundTriple expected{QString::fromUtf8(row.start), QString::fromUtf8(row.stop),
                                   QString::fromUtf8(row.cancel)};
        EXPECT_EQ(soundThemeSounds(row.theme), expected) << row.rawValue;
    }
}

TEST(SoundTheme, RawValuesMatchExactlyAndAnythingElseIsTaps) {
    // Near misses of real values: wrong case, a trailing space, enumerator names such as
    // "kalimbaTone" where the raw value is "Kalimba Tone", and a dropped space.
    for (const char* text :
         {"", "taps", "CLAPS", "Kalimba ", "kalimbaTone", "eightOhEightAttack", "808attack", "Bagpipes"}) {
        EXPECT_EQ(soundThemeFromRawValue(QString::fromUtf8(text)), SoundTheme::taps) << text;
    }
}

}  // namespace
