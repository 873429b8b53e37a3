#include "audio/PlaybackController.h"
#include "support/PendingTask.h"

#include "FakeAudioHal.h"
#include "audio/AudioDeviceManager.h"
#include "audio/MediaController.h"
#include "audio/Recorder.h"
#include "audio/ToastPresenter.h"
#include "core/NotificationManager.h"
#include "platform/audio/MediaRemote.h"
#include "platform/audio/OutputMute.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/FakeMprisPlayer.h"
#include "support/ProcessWaits.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

// Media players are fakes on the test session's real bus, each on a connection of its own as another
// program would be; time is a fake clock, so the 50 ms settle and the resumption delay are checked to
// the millisecond. What crosses the bus is waited for; nothing is timed.

namespace {

using namespace std::chrono_literals;

QString uniqueIdentity(const char* base) {
    return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(QCoreApplication::applicationPid());
}

// Every player command on the bus, seen by dbus-monitor: also those sent to a name nobody owns any
// more, which no player could count.
class BusMonitor {
public:
    BusMonitor() {
        m_process.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--session"),
                         QStringLiteral("type='method_call',interface='org.mpris.MediaPlayer2.Player'")});
        m_ready = m_process.waitForStarted(5000) && sync();
    }
    ~BusMonitor() { killAndWait(m_process); }
    BusMonitor(const BusMonitor&) = delete;
    BusMonitor& operator=(const BusMonitor&) = delete;

    bool isReady() const { return m_ready; }

    // Commands of `member` sent to `destination` so far.
    int count(const QString& member, const QString& destination) {
        if (!sync()) {
            ADD_FAILURE() << "dbus-monitor stopped reporting";
        }
        const QString pattern = QStringLiteral("destination=") + destination + QStringLiteral(" ");
        int found = 0;
        for (const QString& line : m_output.split(QLatin1Char('\n'))) {
            if (line.contains(pattern) && line.endsWith(QStringLiteral("member=") + member)) {
                ++found;
            }
        }
        return found;
    }

private:
    // Sends a marker command of its own and reads until it shows: the monitor sees one sender's
    // messages in order, so everything sent from this process before it has been reported by then.
    bool sync() {
        const QString marker = QStringLiteral("QuelvoxMarker%1").arg(++m_markers);
        QDBusMessage probe = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.quelvox_nobody"),
                                                            QStringLiteral("/org/mpris/MediaPlayer2"),
                                                            QStringLiteral("org.mpris.MediaPlayer2.Player"), marker);
        probe.setAutoStartService(false);
        // Resent until the monitor is up: its match rule may not be in place for the first ones.
        return eventually([&] {
            QDBusConnection::sessionBus().send(probe);
            m_process.waitForReadyRead(20);
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
            return m_output.contains(QStringLiteral("member=") + marker);
        });
    }

    QProcess m_process;
    QString m_output;
    int m_markers = 0;
    bool m_ready = false;
};

class PlaybackControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run inside scripts/test-session";
        ASSERT_TRUE(m_dir.isValid());
    }

    PlaybackController& controller() {
        if (!m_controller) {
            m_controller = std::make_unique<PlaybackController>(m_remote, m_mediaController, m_defaults, m_clock);
        }
        return *m_controller;
    }

    std::unique_ptr<FakeMprisPlayer> player(const char* name, const QString& status) {
        auto made = std::make_unique<FakeMprisPlayer>(uniqueIdentity(name), status);
        EXPECT_TRUE(made->isOnBus());
        return made;
    }

    // The controller's picture of the now-playing media has caught up with the player.
    bool sees(const FakeMprisPlayer& owner, bool playing) {
        controller();
        return eventually([&] { return m_remote.nowPlaying() == NowPlayingInfo{playing, owner.busName()}; });
    }

    // Commands the player got, once everything the app sent it so far has been handled.
    int playsOf(FakeMprisPlayer& target) {
        EXPECT_TRUE(target.drainMessagesFrom(QDBusConnection::sessionBus()));
        return target.playCount();
    }
    int pausesOf(FakeMprisPlayer& target) {
        EXPECT_TRUE(target.drainMessagesFrom(QDBusConnection::sessionBus()));
        return target.pauseCount();
    }

    // A recording that starts while `playing` plays, up to the moment its pause has shown.
    void pauseFor(FakeMprisPlayer& playing) {
        ASSERT_TRUE(sees(playing, true));
        const PendingTask pausing(controller().pauseMedia());
        m_clock.advance(PlaybackController::kPauseSettle);
        ASSERT_TRUE(pausing.finished());
        ASSERT_TRUE(eventually([&] { return playing.pauseCount() == 1; }));
        ASSERT_TRUE(sees(playing, false));
    }

    FakeClock m_clock;
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    // Only its resumption delay is read; the name keeps it off the session's real output all the same.
    OutputMute m_output{QStringLiteral("quelvox_unused_sink")};
    MediaController m_mediaController{m_output, m_defaults, m_clock, m_dir.filePath(QStringLiteral("muted-outputs"))};
    MediaRemote m_remote;
    std::unique_ptr<PlaybackController> m_controller;
};

// Paused 50 ms after the recording starts; played again exactly the resumption delay after it stops.
TEST_F(PlaybackControllerTest, PausesAfterTheStartAndResumesAfterTheStop) {
    auto music = player("music", QStringLiteral("Playing"));
    ASSERT_TRUE(sees(*music, true));

    const PendingTask pausing(controller().pauseMedia());
    m_clock.advance(PlaybackController::kPauseSettle - 1ms);
    EXPECT_EQ(pausesOf(*music), 0);
    m_clock.advance(1ms);
    EXPECT_TRUE(pausing.finished());
    ASSERT_TRUE(eventually([&] { return music->pauseCount() == 1; }));
    ASSERT_TRUE(sees(*music, false));

    const PendingTask resuming(controller().resumeMedia());
    m_clock.advance(499ms);
    EXPECT_EQ(playsOf(*music), 0);
    EXPECT_FALSE(resuming.finished());
    m_clock.advance(1ms);
    EXPECT_TRUE(resuming.finished());
    EXPECT_TRUE(eventually([&] { return music->playCount() == 1; }));
    EXPECT_EQ(music->playbackStatus(), QStringLiteral("Playing"));
}

// A tap of the key: the recording stops before its pause went out, so the media just plays on.
TEST_F(PlaybackControllerTest, AStopWithinTheSettleWithdrawsThePause) {
    auto music = player("music", QStringLiteral("Playing"));
    ASSERT_TRUE(sees(*music, true));
    const PendingTask pausing(controller().pauseMedia());
    m_clock.advance(20ms);
    const PendingTask resuming(controller().resumeMedia());
    EXPECT_TRUE(resuming.finished());
    m_clock.advance(2s);
    EXPECT_TRUE(pausing.finished());
    EXPECT_EQ(pausesOf(*music), 0);
    EXPECT_EQ(music->playCount(), 0);
}

// In the recorder's order the resume comes only after the output's unmute. A recording stopped within the
// settle (a tap, a shortcut typed with the recording key) must still send the player neither the pause
// nor the play that would undo it, however long that unmute takes.
TEST_F(PlaybackControllerTest, ARecordingStoppedWithinTheSettleSendsThePlayerNothing) {
    auto music = player("music", QStringLiteral("Playing"));
    ASSERT_TRUE(sees(*music, true));
    FakeAudioHal hal;
    hal.addSource(1, QStringLiteral("mic"), QStringLiteral("Mic"));
    hal.defaultSourceId = 1;
    NotificationCenter center;
    NotificationManager notes(m_clock);
    AudioDeviceManager devices(AudioDeviceManager::Services{hal, m_defaults, center, ToastPresenter::none()});
    Recorder recorder(Recorder::Services{hal, devices, m_clock, m_defaults, center, notes, ToastPresenter::none(),
                                         controller(), m_mediaController.outputMuteHook()});

    ASSERT_TRUE(QCoro::waitFor(recorder.startRecording(m_dir.filePath(QStringLiteral("tap.wav")))).ok());
    m_clock.advance(PlaybackController::kPauseSettle - 30ms);
    recorder.stopRecording();
    QCoro::waitFor(recorder.waitForRecordingFinalized());
    m_clock.advance(2s);
    EXPECT_EQ(pausesOf(*music), 0);
    EXPECT_EQ(playsOf(*music), 0);
    EXPECT_EQ(music->playbackStatus(), QStringLiteral("Playing"));
    QCoro::waitFor(recorder.drainSetupQueue());
}

struct IdleCase {
    const char* name;
    const char* status;  // the only player's state, or nullptr for no player at all
};

void PrintTo(const IdleCase& idle, std::ostream* out) {
    *out << idle.name;
}

class PlaybackControllerIdleTest : public PlaybackControllerTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(PlaybackControllerIdleTest, NothingPlayingMeansNoPauseAndNoResume) {
    std::unique_ptr<FakeMprisPlayer> idle;
    if (GetParam().status != nullptr) {
        idle = player("idle", QString::fromLatin1(GetParam().status));
    }
    BusMonitor monitor;
    ASSERT_TRUE(monitor.isReady());
    controller();
    if (idle) {
        ASSERT_TRUE(idle->drainMessagesFrom(QDBusConnection::sessionBus()));
    }

    const PendingTask pausing(controller().pauseMedia());
    m_clock.advance(1s);
    EXPECT_TRUE(pausing.finished());
    const PendingTask resuming(controller().resumeMedia());
    EXPECT_TRUE(resuming.finished());
    m_clock.advance(2s);

    const QString anyPlayer = QStringLiteral("org.mpris.MediaPlayer2.") + uniqueIdentity("idle");
    EXPECT_EQ(monitor.count(QStringLiteral("Pause"), anyPlayer), 0);
    EXPECT_EQ(monitor.count(QStringLiteral("Play"), anyPlayer), 0);
}

INSTANTIATE_TEST_SUITE_P(Players, PlaybackControllerIdleTest,
                         ::testing::Values(IdleCase{"NoPlayer", nullptr}, IdleCase{"Paused", "Paused"},
                                           IdleCase{"Stopped", "Stopped"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The user played the media during the recording: it is theirs now, even if they paused it again.
TEST_F(PlaybackControllerTest, MediaTheUserPlayedMeanwhileIsLeftAlone) {
    for (const bool pausedAgain : {false, true}) {
        SCOPED_TRACE(pausedAgain ? "played and paused again" : "played");
        auto music = player(pausedAgain ? "music2" : "music", QStringLiteral("Playing"));
        pauseFor(*music);

        music->setPlaybackStatus(QStringLiteral("Playing"));
        ASSERT_TRUE(sees(*music, true));
        if (pausedAgain) {
            music->setPlaybackStatus(QStringLiteral("Paused"));
            ASSERT_TRUE(sees(*music, false));
        }
        const PendingTask resuming(controller().resumeMedia());
        m_clock.advance(2s);
        EXPECT_TRUE(resuming.finished());
        EXPECT_EQ(playsOf(*music), 0);
    }
}

// The player quit during the recording; the resume comes before the news of it and, with no delay, sends
// at once, so only asking the bus whether the player still runs can stop a command to a name nobody owns.
TEST_F(PlaybackControllerTest, APlayerThatQuitIsNotResumed) {
    m_mediaController.setAudioResumptionDelay(0.0);
    auto music = player("music", QStringLiteral("Playing"));
    BusMonitor monitor;
    ASSERT_TRUE(monitor.isReady());
    pauseFor(*music);

    music->quit();
    ASSERT_EQ(m_remote.nowPlaying(), (NowPlayingInfo{false, music->busName()}));
    const PendingTask resuming(controller().resumeMedia());
    m_clock.advance(2s);
    EXPECT_TRUE(resuming.finished());
    EXPECT_EQ(monitor.count(QStringLiteral("Play"), music->busName()), 0);
}

// Another player started during the recording: the first one stays paused and the second plays on.
TEST_F(PlaybackControllerTest, AnotherPlayerTakingOverStopsTheResume) {
    auto music = player("music", QStringLiteral("Playing"));
    auto video = player("video", QStringLiteral("Stopped"));
    pauseFor(*music);

    video->setPlaybackStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(sees(*video, true));
    const PendingTask resuming(controller().resumeMedia());
    m_clock.advance(2s);
    EXPECT_TRUE(resuming.finished());
    EXPECT_EQ(playsOf(*music), 0);
    EXPECT_EQ(playsOf(*video) + pausesOf(*video), 0);
}

// Switched off, tracking stops at once and recordings leave media alone; the choice is stored, and
// switching on again picks up what plays.
TEST_F(PlaybackControllerTest, SwitchedOffMediaIsLeftAlone) {
    auto music = player("music", QStringLiteral("Playing"));
    ASSERT_TRUE(sees(*music, true));
    controller().setPauseMediaEnabled(false);
    EXPECT_FALSE(m_remote.isListening());
    EXPECT_FALSE(controller().isMediaPlaying());
    EXPECT_EQ(m_defaults.object(QString::fromLatin1(PlaybackController::kPauseMediaEnabledKey)), QVariant(false));

    const PendingTask pausing(controller().pauseMedia());
    m_clock.advance(1s);
    EXPECT_TRUE(pausing.finished());
    EXPECT_EQ(pausesOf(*music), 0);

    controller().setPauseMediaEnabled(true);
    ASSERT_TRUE(sees(*music, true));
    EXPECT_TRUE(controller().isMediaPlaying());
    pauseFor(*music);
}

// Off from the last run (stored), the controller does not even listen.
TEST_F(PlaybackControllerTest, TheStoredSwitchAppliesFromTheStart) {
    m_defaults.setBool(QString::fromLatin1(PlaybackController::kPauseMediaEnabledKey), false);
    EXPECT_FALSE(controller().isPauseMediaEnabled());
    EXPECT_FALSE(m_remote.isListening());
}

// Switched off during a recording, its paused media is no longer the controller's to resume.
TEST_F(PlaybackControllerTest, SwitchingOffDuringARecordingForgetsThePause) {
    auto music = player("music", QStringLiteral("Playing"));
    pauseFor(*music);
    controller().setPauseMediaEnabled(false);
    const PendingTask resuming(controller().resumeMedia());
    m_clock.advance(2s);
    EXPECT_TRUE(resuming.finished());
    EXPECT_EQ(playsOf(*music), 0);
}

// Back-to-back dictations: the second starts while the first's resume waits; the resume is cancelled
// and, as nothing plays when the second starts, the media stays paused after it too.
TEST_F(PlaybackControllerTest, ANewRecordingCancelsThePendingResume) {
    auto music = player("music", QStringLiteral("Playing"));
    pauseFor(*music);
    const PendingTask firstResume(controller().resumeMedia());
    m_clock.advance(200ms);

    const PendingTask secondPause(controller().pauseMedia());
    FakeClock::flushQueuedWork();
    EXPECT_TRUE(firstResume.finished());
    m_clock.advance(2s);
    EXPECT_TRUE(secondPause.finished());
    const PendingTask secondResume(controller().resumeMedia());
    m_clock.advance(2s);
    EXPECT_TRUE(secondResume.finished());
    EXPECT_EQ(playsOf(*music), 0);
    EXPECT_EQ(pausesOf(*music), 1);
}

// The cancelled resume of the first dictation ends after the second one has paused other media; its
// end must not wipe the second dictation's record of what it paused.
TEST_F(PlaybackControllerTest, ACancelledResumeDoesNotForgetTheNextRecordingsPause) {
    auto music = player("music", QStringLiteral("Playing"));
    auto video = player("video", QStringLiteral("Stopped"));
    pauseFor(*music);
    const PendingTask firstResume(controller().resumeMedia());
    m_clock.advance(200ms);

    video->setPlaybackStatus(QStringLiteral("Playing"));
    pauseFor(*video);
    EXPECT_TRUE(firstResume.finished());

    const PendingTask secondResume(controller().resumeMedia());
    m_clock.advance(500ms);
    EXPECT_TRUE(secondResume.finished());
    EXPECT_TRUE(eventually([&] { return video->playCount() == 1; }));
    EXPECT_EQ(playsOf(*music), 0);
}

}  // namespace
