#include "audio/CueSoundChoices.h"
#include "audio/SoundManager.h"
#include "core/NotificationManager.h"
#include "platform/audio/SoundOutput.h"
#include "platform/base/UserDefaults.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/SpeakerMonitor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Every sound a cue menu offers, played the way the settings' Preview and a dictation play it, through the
// test session's PulseAudio and heard on the speaker's monitor: a name the menus offer that nothing
// provides would leave the user's cue silent.

namespace {

class OfferedCueSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(monitor.isRecording());
        ASSERT_TRUE(monitor.waitForQuiet(0.05)) << "something else plays on the speaker";
    }

    SoundManager& manager() {
        if (!m_manager) {
            m_manager = std::make_unique<SoundManager>(defaults, clock, *output, notes,
                                                       dir.filePath(QStringLiteral("CustomSounds")));
        }
        return *m_manager;
    }

    // Whether `play` is heard, once the speaker is quiet again after the sound before.
    bool heard(const std::function<void()>& play) {
        if (!monitor.waitForQuiet(0.05)) {
            return false;
        }
        const std::size_t before = monitor.mark();
        play();
        return monitor.waitForAudible(before);
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    FakeClock clock;
    NotificationManager notes{clock};
    std::unique_ptr<SoundOutput> output = SoundOutput::create();
    SpeakerMonitor monitor;

    void TearDown() override { clock.advanceSeconds(60.0); }

private:
    std::unique_ptr<SoundManager> m_manager;
};

TEST_F(OfferedCueSoundsTest, EverySoundTheMenusOfferIsHeard) {
    QStringList offered = CueSoundChoices::bundledKeys();
    offered << CueSoundChoices::systemNames();
    ASSERT_EQ(offered.size(), 25 + 14);
    SoundManager& sounds = manager();
    for (const QString& key : offered) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(heard([&] { sounds.playPreview(key); }));
    }
}

TEST_F(OfferedCueSoundsTest, ACueWhoseSoundIsGoneStillSoundsAndTheLogSaysWhy) {
    defaults.setString(QString::fromLatin1(SoundManager::kStartSoundKey), QStringLiteral("custom:deleted.wav"));
    SoundManager& sounds = manager();
    LogCapture log;
    EXPECT_TRUE(heard([&] { sounds.playStartSound(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("The cue sound deleted cannot play; playing Tap Hi instead")))
        << log.everything().toStdString();
    sounds.stopOutputKeepAlive();
}

}  // namespace
