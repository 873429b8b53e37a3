#include "audio/AudioInputMode.h"

#include <gtest/gtest.h>

TEST(AudioInputMode, StoredTextsMatchExactly) {
    const std::pair<const char*, std::optional<AudioInputMode>> cases[] = {
        {"System Default", AudioInputMode::systemDefault},
        {"Custom Device", AudioInputMode::custom},
        {"Prioritized", AudioInputMode::prioritized},
        {"custom device", std::nullopt},
        {"PRIORITIZED", std::nullopt},
        {"Custom Device ", std::nullopt},
        {"systemDefault", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, mode] : cases) {
        EXPECT_EQ(audioInputModeFromRawValue(QString::fromUtf8(text)), mode) << text;
    }
    for (const AudioInputMode mode : kAllAudioInputModes) {
        EXPECT_EQ(audioInputModeFromRawValue(audioInputModeRawValue(mode)), mode);
    }
    EXPECT_EQ(kAllAudioInputModes,
              (std::array{AudioInputMode::systemDefault, AudioInputMode::custom, AudioInputMode::prioritized}));
}
