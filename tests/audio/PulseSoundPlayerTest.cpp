#include "platform/audio/PulseSoundOutput.h"
#include "platform/audio/PulseSoundPlayer.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundOutput.h"
#include "support/PulseCommands.h"
#include "support/SpeakerMonitor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Real playback through the test session's PulseAudio, heard on the speaker sink's monitor.

namespace {

constexpr float kAudible = SpeakerMonitor::kAudible;
constexpr float kSilent = SpeakerMonitor::kSilent;
constexpr int kPatienceMs = SpeakerMonitor::kPatienceMs;

// Our process's streams on the server as pactl lists them: whether each is corked and how much audio the
// server holds of it.
struct ServerStream {
    bool corked = true;
    qint64 bufferMicros = -1;
};

std::vector<ServerStream> ourSinkInputs() {
    const QString pid = QString::number(QCoreApplication::applicationPid());
    std::vector<ServerStream> found;
    ServerStream current;
    bool ours = false;
    const auto flush = [&] {
        if (ours) {
            found.push_back(current);
        }
        current = {};
        ours = false;
    };
    for (const QString& raw :
         PulseCommands::pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(QStringLiteral("Sink Input #"))) {
            flush();
        } else if (line.startsWith(QStringLiteral("Corked:"))) {
            current.corked = line.endsWith(QStringLiteral("yes"));
        } else if (line.startsWith(QStringLiteral("Buffer Latency:"))) {
            current.bufferMicros = line.section(u' ', 2, 2).toLongLong();
        } else if (line == QStringLiteral("application.process.id = \"%1\"").arg(pid)) {
            ours = true;
        }
    }
    flush();
    return found;
}

// The one stream of ours that plays, once the server holds at least `micros` of it (or the last seen).
std::optional<ServerStream> playingStreamHolding(qint64 micros) {
    std::optional<ServerStream> playing;
    const QDeadlineTimer patience(kPatienceMs);
    while (!patience.hasExpired()) {
        playing.reset();
        for (const ServerStream& stream : ourSinkInputs()) {
            if (!stream.corked) {
                playing = stream;
            }
        }
        if (playing && playing->bufferMicros >= micros) {
            break;
        }
        QThread::msleep(20);
    }
    return playing;
}

class PulseSoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qgetenv("QUELVOX_TEST_SPEAKER_SINK").isEmpty()) << "run inside scripts/test-session";
        ASSERT_TRUE(monitor.isRecording());
        // Nothing else plays: the speaker is silent before each test's sound.
        ASSERT_LT(monitor.loudestOver(0.1), kSilent);
    }

    std::unique_ptr<SoundPlayer> player(const QString& path,
                                        SoundOutput::Latency latency = SoundOutput::Latency::prompt) {
        auto created = output->createPlayer(path, latency);
        EXPECT_TRUE(created.ok()) << created.error().description().toStdString();
        return created ? std::move(created.value()) : nullptr;
    }

    std::unique_ptr<SoundOutput> output = SoundOutput::create();
    SpeakerMonitor monitor;
};

TEST_F(PulseSoundPlayerTest, CueIsHeardOnTheSpeakerAndThenEnds) {
    auto cue = player(QStringLiteral(":/sounds/kalimba-start.wav"));
    ASSERT_TRUE(cue);
    ASSERT_TRUE(cue->prepareToPlay().ok());

    const std::size_t before = monitor.mark();
    ASSERT_TRUE(cue->play().ok());
    EXPECT_TRUE(cue->isPlaying());
    EXPECT_TRUE(monitor.waitForAudible(before));

    // Once the sound has played out the player says so, and the speaker is quiet again.
    const QDeadlineTimer patience(kPatienceMs);
    while (cue->isPlaying() && !patience.hasExpired()) {
        QThread::msleep(5);
    }
    EXPECT_FALSE(cue->isPlaying());
    EXPECT_TRUE(monitor.waitForQuiet(0.1));

    // And it plays again from the beginning.
    const std::size_t again = monitor.mark();
    ASSERT_TRUE(cue->play().ok());
    EXPECT_TRUE(monitor.waitForAudible(again));
}

TEST_F(PulseSoundPlayerTest, SilentLoopRunsUntilStoppedAndTakesVolumeWhilePlaying) {
    auto loop = player(QStringLiteral(":/sounds/tap-hi.wav"));
    ASSERT_TRUE(loop);
    loop->setNumberOfLoops(SoundPlayer::kLoopForever);
    loop->setVolume(0.0F);
    ASSERT_TRUE(loop->play().ok());  // unprepared: play prepares on its own

    // Several passes of the 110 ms sound later it still runs, and nothing is heard.
    EXPECT_LT(monitor.loudestOver(4 * loop->duration()), kSilent);
    EXPECT_TRUE(loop->isPlaying());

    // Turned up while looping, it is heard: the loop really runs through the sound again and again.
    loop->setVolume(1.0F);
    EXPECT_GT(monitor.loudestOver(3 * loop->duration()), kAudible);

    loop->stop();
    EXPECT_FALSE(loop->isPlaying());
    // What was already queued in the server may still come through right after the stop, never later.
    monitor.loudestOver(0.1);
    EXPECT_LT(monitor.loudestOver(0.2), kSilent);
}

// The keep-alive's kind of player, an endless silent loop: it keeps the speaker running as an uncorked
// stream that holds nothing at all in the server (written out, silence would wake us for more and for
// every block the server hands back), where a cue holds milliseconds. Turned up, it holds seconds of the
// sound, and a stop really pauses it (a stream left running keeps the output awake).
TEST_F(PulseSoundPlayerTest, SilentEndlessLoopRunsTheSpeakerWithNothingQueuedAndCorksWhenStopped) {
    auto cue = player(QStringLiteral(":/sounds/kalimba-start.wav"), SoundOutput::Latency::prompt);
    ASSERT_TRUE(cue && cue->play().ok());
    const std::optional<ServerStream> prompt = playingStreamHolding(0);
    ASSERT_TRUE(prompt);
    EXPECT_LT(prompt->bufferMicros, 100000);
    cue->stop();
    // What the cue had queued in the server may still come through right after the stop.
    ASSERT_TRUE(monitor.waitForQuiet(0.1));

    auto loop = player(QStringLiteral(":/sounds/tap-hi.wav"), SoundOutput::Latency::relaxed);
    ASSERT_TRUE(loop);
    loop->setNumberOfLoops(SoundPlayer::kLoopForever);
    loop->setVolume(0.0F);
    ASSERT_TRUE(loop->prepareToPlay().ok());
    ASSERT_TRUE(loop->play().ok());
    EXPECT_LT(monitor.loudestOver(4 * loop->duration()), kSilent);
    EXPECT_TRUE(loop->isPlaying());
    const std::optional<ServerStream> silent = playingStreamHolding(0);
    ASSERT_TRUE(silent) << "the silent loop must leave its stream uncorked";
    EXPECT_EQ(silent->bufferMicros, 0);

    const std::size_t turnedUp = monitor.mark();
    loop->setVolume(1.0F);
    EXPECT_TRUE(monitor.waitForAudible(turnedUp));
    const std::optional<ServerStream> audible = playingStreamHolding(1000000);
    ASSERT_TRUE(audible);
    EXPECT_GE(audible->bufferMicros, 1000000);

    loop->stop();
    EXPECT_FALSE(loop->isPlaying());
    const QDeadlineTimer patience(kPatienceMs);
    auto anyPlaying = [] {
        const auto streams = ourSinkInputs();
        return std::any_of(streams.begin(), streams.end(), [](const ServerStream& s) { return !s.corked; });
    };
    while (anyPlaying() && !patience.hasExpired()) {
        QThread::msleep(20);
    }
    EXPECT_FALSE(anyPlaying());
}

// A recording played from memory: one second of silence, then one second of tone, so what is heard tells
// where playback is.
class RecordingPlaybackTest : public PulseSoundPlayerTest {
protected:
    static constexpr std::uint32_t kRate = 16000;

    static SoundClip silenceThenTone() {
        std::vector<float> samples(2 * kRate, 0.0F);
        for (std::size_t i = kRate; i < samples.size(); ++i) {
            samples[i] =
                0.5F * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(i) / kRate));
        }
        return *SoundClip::fromSamples(std::move(samples), kRate, 1);
    }

    // Waits, on the real clock, until the player is past `seconds` or has stopped; fails the case if
    // neither comes.
    static void waitUntilPast(const SoundPlayer& player, double seconds) {
        const QDeadlineTimer patience(kPatienceMs);
        while (player.isPlaying() && player.currentTime() < seconds) {
            if (patience.hasExpired()) {
                ADD_FAILURE() << "the player stood at " << player.currentTime() << " s, short of " << seconds << " s";
                return;
            }
            QThread::msleep(5);
        }
    }

    PulseSoundPlayer recording{std::make_shared<PulseSoundOutput::Link>(), silenceThenTone(),
                               SoundOutput::Latency::prompt, PulseSoundPlayer::kRecordingStream};
};

TEST_F(RecordingPlaybackTest, PausesWhereItIsAndResumesFromThere) {
    ASSERT_TRUE(recording.prepareToPlay().ok());
    EXPECT_EQ(recording.duration(), 2.0);
    // Measured from before each start: the monitor's first stretch after it is silence, however late
    // this thread gets to look on a busy machine.
    const std::size_t started = monitor.mark();
    ASSERT_TRUE(recording.play().ok());
    waitUntilPast(recording, 0.3);
    EXPECT_LT(monitor.loudestOver(started, 0.2), kSilent) << "the first second is silence";

    recording.pause();
    EXPECT_FALSE(recording.isPlaying());
    const double pausedAt = recording.currentTime();
    EXPECT_GT(pausedAt, 0.2);
    EXPECT_LT(pausedAt, 1.0);
    monitor.loudestOver(0.1);
    EXPECT_EQ(recording.currentTime(), pausedAt) << "a paused player stays put";

    // Resumed, it goes on from the pause: the tone comes once the rest of the silent second has passed.
    const std::size_t resumed = monitor.mark();
    ASSERT_TRUE(recording.play().ok());
    EXPECT_GE(recording.currentTime(), pausedAt - 0.1);
    EXPECT_TRUE(monitor.waitForAudible(resumed));
    EXPECT_GT(recording.currentTime(), 0.9);

    // Played out, it stays at its end until played again, which starts over.
    waitUntilPast(recording, 10.0);
    EXPECT_FALSE(recording.isPlaying());
    EXPECT_EQ(recording.currentTime(), 2.0);
    ASSERT_TRUE(monitor.waitForQuiet(0.2)) << "the tone's tail drains from the sink";
    const std::size_t replayed = monitor.mark();
    ASSERT_TRUE(recording.play().ok());
    EXPECT_LT(recording.currentTime(), 0.5);
    EXPECT_LT(monitor.loudestOver(replayed, 0.3), kSilent) << "nothing of the ending comes again";
    recording.stop();
}

TEST_F(RecordingPlaybackTest, SeeksWhilePausedAndWhilePlaying) {
    // Paused: only the position moves, limited to the recording.
    const std::pair<double, double> positions[] = {{1.5, 1.5}, {-3.0, 0.0}, {9.0, 2.0}, {0.25, 0.25}};
    for (const auto& [asked, expected] : positions) {
        recording.setCurrentTime(asked);
        EXPECT_DOUBLE_EQ(recording.currentTime(), expected) << asked;
        EXPECT_FALSE(recording.isPlaying());
    }

    // Playing in the silent second, a seek into the tone is heard at once and playback goes on.
    const std::size_t started = monitor.mark();
    ASSERT_TRUE(recording.play().ok());
    EXPECT_LT(monitor.loudestOver(started, 0.2), kSilent);
    const std::size_t seeked = monitor.mark();
    recording.setCurrentTime(1.2);
    EXPECT_TRUE(recording.isPlaying());
    EXPECT_TRUE(monitor.waitForAudible(seeked));
    EXPECT_GE(recording.currentTime(), 1.1);

    // And back into the silence: quiet again once the queued tone has drained.
    const std::size_t back = monitor.mark();
    recording.setCurrentTime(0.0);
    EXPECT_LT(monitor.loudestOver(back, 0.3, 0.15), kSilent);
    EXPECT_TRUE(recording.isPlaying());
    EXPECT_LT(recording.currentTime(), 1.0);
    recording.stop();
}

}  // namespace
