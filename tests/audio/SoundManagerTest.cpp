#include "SoundManagerFixture.h"
#include "SoundTestFiles.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>

namespace {

const QString kTapHi = QStringLiteral(":/sounds/tap-hi.wav");
const QString kTapLo = QStringLiteral(":/sounds/tap-lo.wav");
const QString kComputer1 = QStringLiteral(":/sounds/computer-1.wav");
const QString kTink = QStringLiteral(":/sounds/system/Tink.wav");

class SoundManagerTest : public SoundManagerFixture {};

TEST_F(SoundManagerTest, StoredSettingsAreReadAndWrongTypesReadAsDefaults) {
    defaults.setString(QStringLiteral("isSoundEnabled"), QStringLiteral("no"));
    defaults.setBool(QStringLiteral("soundVolume"), true);
    defaults.setString(QStringLiteral("soundTheme"), QStringLiteral("Claps"));
    defaults.setString(QStringLiteral("stopSoundName"), QStringLiteral("Pop"));

    SoundManager& sounds = manager();
    EXPECT_TRUE(sounds.isSoundEnabled());
    EXPECT_EQ(sounds.soundVolume(), 1.0F);
    EXPECT_EQ(sounds.selectedTheme(), SoundTheme::claps);
    // The stored theme does not overwrite cues the user changed after choosing it.
    EXPECT_EQ(sounds.startSoundName(), QStringLiteral("bundled:tap-hi"));
    EXPECT_EQ(sounds.stopSoundName(), QStringLiteral("Pop"));
    EXPECT_EQ(sounds.cancelSoundName(), QStringLiteral("bundled:computer-1"));
}

TEST_F(SoundManagerTest, UnknownStoredThemeReadsAsTaps) {
    defaults.setString(QStringLiteral("soundTheme"), QStringLiteral("Bagpipes"));
    EXPECT_EQ(manager().selectedTheme(), SoundTheme::taps);
}

TEST_F(SoundManagerTest, StartUpPreparesCuesPrimesSilentlyAndStartsTheKeepAlive) {
    manager(true);

    EXPECT_EQ(journal.count(Kind::prepared, kTapLo), 1U);
    EXPECT_EQ(journal.count(Kind::prepared, kComputer1), 1U);
    EXPECT_EQ(journal.count(Kind::prepared, kTapHi), 2U);  // the start cue, and the keep-alive's own player
    const auto started = journal.of(Kind::started);
    ASSERT_EQ(started.size(), 3U);
    EXPECT_EQ(started[0].path, kTink);
    EXPECT_EQ(started[0].volume, 0.0F);
    EXPECT_EQ(started[1].path, kTapLo);  // the stop cue
    EXPECT_EQ(started[1].volume, 0.0F);
    EXPECT_EQ(started[2].path, kTapHi);  // the keep-alive
    EXPECT_EQ(started[2].volume, 0.0F);
    EXPECT_EQ(started[2].loops, SoundPlayer::kLoopForever);

    // Cues must sound at once; the keep-alive only plays silence, and a prompt stream of it would wake the
    // process hundreds of times a second all day.
    std::vector<SoundOutput::Latency> tapHiLatencies;
    for (const auto& created : journal.of(Kind::created)) {
        if (created.path == kTapHi) {
            tapHiLatencies.push_back(created.latency);
        } else {
            EXPECT_EQ(created.latency, SoundOutput::Latency::prompt) << created.path.toStdString();
        }
    }
    EXPECT_THAT(tapHiLatencies,
                ::testing::UnorderedElementsAre(SoundOutput::Latency::prompt, SoundOutput::Latency::relaxed));
}

TEST_F(SoundManagerTest, WithCuesOffNothingPlaysButPreviews) {
    defaults.setBool(QStringLiteral("isSoundEnabled"), false);
    SoundManager& sounds = manager(true);
    // Priming is silent and happens anyway; the keep-alive waits for cues to be wanted.
    EXPECT_EQ(journal.count(Kind::started, kTapHi), 0U);

    journal.clear();
    sounds.playStartSound();
    sounds.playStopSound();
    sounds.playEscSound();
    EXPECT_TRUE(journal.events.empty());

    sounds.playPreview(QStringLiteral("bundled:kalimba-start"));
    EXPECT_EQ(journal.started(), std::vector<QString>{QStringLiteral(":/sounds/kalimba-start.wav")});
}

TEST_F(SoundManagerTest, CuesPlayTheirKeysAtTheChosenVolume) {
    SoundManager& sounds = manager();
    output.finishAll();
    sounds.setSoundVolume(0.4F);

    sounds.playStartSound();
    sounds.playStopSound();
    sounds.playEscSound();

    const auto started = journal.of(Kind::started);
    ASSERT_EQ(started.size(), 4U);
    EXPECT_EQ(started[0].path, kTapHi);  // keep-alive first, silent
    EXPECT_EQ(started[0].volume, 0.0F);
    EXPECT_EQ(started[1].path, kTapHi);
    EXPECT_EQ(started[1].volume, 0.4F);
    EXPECT_EQ(started[2].path, kTapLo);
    EXPECT_EQ(started[3].path, kComputer1);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("soundVolume")), static_cast<double>(0.4F));
}

TEST_F(SoundManagerTest, VolumeIsClampedToPlayerRange) {
    SoundManager& sounds = manager();
    sounds.setSoundVolume(1.7F);
    EXPECT_EQ(sounds.soundVolume(), 1.0F);
    sounds.setSoundVolume(-0.2F);
    EXPECT_EQ(sounds.soundVolume(), 0.0F);
}

TEST_F(SoundManagerTest, StopCuesWithinTheDebounceIntervalPlayOnce) {
    struct Case {
        double gap;
        std::size_t plays;
    };
    const Case cases[] = {{0.2, 1}, {0.3, 1}, {0.31, 2}, {1.0, 2}};
    SoundManager& sounds = manager();
    for (const Case& c : cases) {
        clock.advanceSeconds(10.0);
        journal.clear();
        sounds.playStopSound();
        clock.advanceSeconds(c.gap);
        sounds.playStopSound();
        EXPECT_EQ(journal.of(Kind::started).size(), c.plays) << "gap " << c.gap;
    }
}

TEST_F(SoundManagerTest, SkippedStopCueDoesNotRestartTheInterval) {
    SoundManager& sounds = manager();
    sounds.playStopSound();  // at the clock's origin: the last stop cue is in the distant past
    clock.advanceSeconds(0.2);
    sounds.playStopSound();
    clock.advanceSeconds(0.2);
    sounds.playStopSound();  // 0.4 s after the last one that played
    EXPECT_EQ(journal.of(Kind::started).size(), 2U);
}

TEST_F(SoundManagerTest, StopAndCancelCuesUnmuteFirstOnlyWhenOutputMutingIsOn) {
    SoundManager& sounds = manager();
    sounds.playStopSound();
    sounds.playEscSound();
    sounds.playStartSound();
    clock.advanceSeconds(0.1);
    sounds.playStopSound();  // debounced: no cue, so nothing to unmute for

    std::vector<Kind> order;
    for (const auto& event : journal.events) {
        if (event.kind == Kind::unmuted || event.kind == Kind::started) {
            order.push_back(event.kind);
        }
    }
    // Stop: unmute, cue. Cancel: unmute, cue. Start (its keep-alive still runs from start-up): the cue alone.
    EXPECT_EQ(order, (std::vector<Kind>{Kind::unmuted, Kind::started, Kind::unmuted, Kind::started, Kind::started}));

    unmute.enabled = false;
    journal.clear();
    clock.advanceSeconds(1.0);
    sounds.playStopSound();
    sounds.playEscSound();
    EXPECT_TRUE(journal.of(Kind::unmuted).empty());
    EXPECT_EQ(journal.of(Kind::started).size(), 2U);
}

TEST_F(SoundManagerTest, WithCuesOffTheOutputIsNeverUnmuted) {
    defaults.setBool(QStringLiteral("isSoundEnabled"), false);
    SoundManager& sounds = manager();
    sounds.playStopSound();
    sounds.playEscSound();
    EXPECT_TRUE(journal.of(Kind::unmuted).empty());
}

TEST_F(SoundManagerTest, PlayersAreCachedAndRewoundNotRecreated) {
    SoundManager& sounds = manager();
    sounds.playPreview(QStringLiteral("bundled:marimba-stop"));
    sounds.playPreview(QStringLiteral("bundled:marimba-stop"));  // still playing: restarts from the top
    const QString path = QStringLiteral(":/sounds/marimba-stop.wav");
    EXPECT_EQ(journal.count(Kind::created, path), 1U);
    EXPECT_EQ(journal.count(Kind::prepared, path), 1U);
    EXPECT_EQ(journal.count(Kind::started, path), 2U);
}

TEST_F(SoundManagerTest, PlayerThatCannotBeCreatedIsNotCached) {
    const QString path = QStringLiteral(":/sounds/gentle-start.wav");
    output.markUndecodable(path);
    SoundManager& sounds = manager();
    sounds.playPreview(QStringLiteral("bundled:gentle-start"));
    EXPECT_TRUE(journal.started().empty());

    output.allowDecoding(path);
    sounds.playPreview(QStringLiteral("bundled:gentle-start"));
    EXPECT_EQ(journal.started(), std::vector<QString>{path});
}

TEST_F(SoundManagerTest, KeysResolveToTheirSounds) {
    ASSERT_TRUE(QDir().mkpath(customFolder));
    ASSERT_TRUE(SoundTestFiles::writeTone(customFile(QStringLiteral("ding.wav")), 44100, 4410));
    const std::pair<const char*, QString> cases[] = {
        {"bundled:808-tone-cancel", QStringLiteral(":/sounds/808-tone-cancel.wav")},
        {"Basso", QStringLiteral(":/sounds/system/Basso.wav")},
        {"Glass", QStringLiteral(":/sounds/system/Glass.wav")},
        {"custom:ding.wav", customFile(QStringLiteral("ding.wav"))},
        // A preview plays nothing for a missing resource, an unknown desktop sound or a custom file that is
        // gone: the user is choosing that very sound, and another one would mislead.
        {"bundled:missing-sound", {}},
        {"bundled:Basso", {}},
        {"Whistle", {}},
        {"tap-hi", {}},
        {"custom:gone.wav", {}},
        {"", {}},
    };
    SoundManager& sounds = manager();
    for (const auto& [key, path] : cases) {
        journal.clear();
        sounds.playPreview(QString::fromUtf8(key));
        const auto expected = path.isEmpty() ? std::vector<QString>{} : std::vector<QString>{path};
        EXPECT_EQ(journal.started(), expected) << key;
    }
}

TEST_F(SoundManagerTest, ACueThatCannotPlayPlaysItsDefaultAndSaysSo) {
    struct Case {
        const char* key;
        const char* setting;
        void (SoundManager::*cue)();
        QString fallback;
    };
    const QString undecodable = QStringLiteral(":/sounds/marimba-cancel.wav");
    output.markUndecodable(undecodable);
    const Case cases[] = {
        {"custom:gone.wav", "startSoundName", &SoundManager::playStartSound, kTapHi},
        {"Whistle", "stopSoundName", &SoundManager::playStopSound, kTapLo},
        {"bundled:marimba-cancel", "cancelSoundName", &SoundManager::playEscSound, kComputer1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        defaults.setString(QString::fromLatin1(c.setting), QString::fromUtf8(c.key));
    }
    SoundManager& sounds = manager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        journal.clear();
        LogCapture log;
        (sounds.*c.cue)();
        const std::vector<QString> started = journal.started();
        ASSERT_FALSE(started.empty());
        EXPECT_EQ(started.back(), c.fallback);
        EXPECT_EQ(journal.of(Kind::started).back().volume, 1.0F);
        EXPECT_THAT(log.linesOf(QStringLiteral("SoundManager")).join(QLatin1Char('\n')).toStdString(),
                    ::testing::HasSubstr("cannot play; playing"));
    }
    // The user's choice stays: the sound may come back (a custom file restored, a drive mounted).
    EXPECT_EQ(sounds.startSoundName(), QStringLiteral("custom:gone.wav"));
    EXPECT_EQ(defaults.string(QStringLiteral("stopSoundName")), QStringLiteral("Whistle"));
}

TEST_F(SoundManagerTest, KeepAliveLoopsSilentlyAndIsCreatedOnce) {
    defaults.setBool(QStringLiteral("isSoundEnabled"), false);
    SoundManager& sounds = manager();

    sounds.startOutputKeepAlive();
    sounds.startOutputKeepAlive();  // already running: left alone
    sounds.stopOutputKeepAlive();
    sounds.startOutputKeepAlive();

    EXPECT_EQ(journal.count(Kind::created, kTapHi), 1U);
    EXPECT_EQ(journal.count(Kind::stopped, kTapHi), 1U);
    const auto started = journal.of(Kind::started);
    ASSERT_EQ(started.size(), 2U);
    for (const auto& event : started) {
        EXPECT_EQ(event.path, kTapHi);
        EXPECT_EQ(event.volume, 0.0F);
        EXPECT_EQ(event.loops, SoundPlayer::kLoopForever);
    }
}

TEST_F(SoundManagerTest, StartCueRestartsAKeepAliveThatWasStopped) {
    SoundManager& sounds = manager();
    sounds.stopOutputKeepAlive();  // the end of the first dictation
    journal.clear();
    sounds.playStartSound();
    const auto started = journal.of(Kind::started);
    ASSERT_EQ(started.size(), 2U);
    EXPECT_EQ(started[0].loops, SoundPlayer::kLoopForever);
    EXPECT_EQ(started[0].volume, 0.0F);
}

TEST_F(SoundManagerTest, WakePrimesOnTheNextTurnOfTheEventLoop) {
    SoundManager& sounds = manager();
    output.finishAll();
    sounds.handleSystemWake();
    EXPECT_TRUE(journal.started().empty());
    clock.advance(Clock::Duration::zero());
    EXPECT_EQ(journal.started(), (std::vector<QString>{kTink, kTapLo}));
    for (const auto& event : journal.of(Kind::started)) {
        EXPECT_EQ(event.volume, 0.0F);
    }
}

TEST_F(SoundManagerTest, ChoosingAThemeSetsStoresAndPreparesItsCues) {
    SoundManager& sounds = manager();
    int stopChanged = 0;
    QObject::connect(&sounds, &SoundManager::stopSoundNameChanged, [&stopChanged] { ++stopChanged; });
    sounds.setSelectedTheme(SoundTheme::claps);

    EXPECT_EQ(sounds.startSoundName(), QStringLiteral("bundled:claps-hi"));
    EXPECT_EQ(sounds.stopSoundName(), QStringLiteral("bundled:claps-lo"));
    EXPECT_EQ(sounds.cancelSoundName(), QStringLiteral("bundled:computer-1"));
    EXPECT_EQ(stopChanged, 1);
    EXPECT_EQ(defaults.string(QStringLiteral("soundTheme")), QStringLiteral("Claps"));
    EXPECT_EQ(defaults.string(QStringLiteral("startSoundName")), QStringLiteral("bundled:claps-hi"));
    EXPECT_EQ(defaults.string(QStringLiteral("stopSoundName")), QStringLiteral("bundled:claps-lo"));
    EXPECT_EQ(defaults.string(QStringLiteral("cancelSoundName")), QStringLiteral("bundled:computer-1"));
    EXPECT_EQ(journal.count(Kind::prepared, QStringLiteral(":/sounds/claps-hi.wav")), 1U);
    EXPECT_EQ(journal.count(Kind::prepared, QStringLiteral(":/sounds/claps-lo.wav")), 1U);
}

TEST_F(SoundManagerTest, ChoosingCustomKeepsTheCuesAsTheyAre) {
    SoundManager& sounds = manager();
    sounds.setStartSoundName(QStringLiteral("Morse"));
    sounds.setSelectedTheme(SoundTheme::custom);
    EXPECT_EQ(sounds.startSoundName(), QStringLiteral("Morse"));
    EXPECT_EQ(sounds.stopSoundName(), QStringLiteral("bundled:tap-lo"));
    EXPECT_EQ(defaults.string(QStringLiteral("soundTheme")), QStringLiteral("Custom"));
}

TEST_F(SoundManagerTest, PickedCuesSelectTheFirstThemeThatMatchesExactly) {
    struct Case {
        const char* start;
        const char* stop;
        const char* cancel;
        SoundTheme theme;
    };
    const Case cases[] = {
        // Custom has the same three sounds as System but is never matched.
        {"Tink", "Pop", "Basso", SoundTheme::system},
        {"Tink", "Tink", "Basso", SoundTheme::custom},
        {"Ping", "Pop", "Basso", SoundTheme::classic},
        {"bundled:claps-hi", "bundled:claps-lo", "bundled:computer-1", SoundTheme::claps},
        {"bundled:tap-hi", "bundled:tap-lo", "bundled:computer-1", SoundTheme::taps},
        {"bundled:tap-hi", "bundled:tap-lo", "bundled:computer-2", SoundTheme::custom},
    };
    SoundManager& sounds = manager();
    for (const Case& c : cases) {
        sounds.setStartSoundName(QString::fromUtf8(c.start));
        sounds.setStopSoundName(QString::fromUtf8(c.stop));
        sounds.setCancelSoundName(QString::fromUtf8(c.cancel));
        sounds.syncThemeFromSelections();
        EXPECT_EQ(sounds.selectedTheme(), c.theme) << c.start << " " << c.stop << " " << c.cancel;
        // Matching never changes the picked cues.
        EXPECT_EQ(sounds.stopSoundName(), QString::fromUtf8(c.stop));
    }
}

TEST_F(SoundManagerTest, DisplayNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"bundled:808-attack-stop", "808 Attack Stop"},
        {"bundled:kalimba-tone-start", "Kalimba Tone Start"},
        {"bundled:tap-HI", "Tap Hi"},
        {"custom:ding.aiff", "ding"},
        {"custom:my.take.wav", "my.take"},
        {"custom:../elsewhere/ding.aiff", "ding"},
        {"Basso", "Basso"},
        {"", ""},
    };
    for (const auto& [key, name] : cases) {
        EXPECT_EQ(SoundManager::displayName(QString::fromUtf8(key)), QString::fromUtf8(name)) << key;
    }
}

}  // namespace
