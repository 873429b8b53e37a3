#include "platform/AudioHal.h"
#include "platform/SoundOutput.h"
#include "support/PulseCommands.h"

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

// Real playback through the test session's PulseAudio: the default sink is the null sink "spk", and what it
// plays comes back on its monitor "spk.monitor", recorded here in 10 ms blocks. Tests that play take the
// default-sink lock, so nothing else sounds on it meanwhile.

namespace {

// Well under the bundled cues' −6 dBFS peak, well over anything but silence.
constexpr float kAudible = 0.05F;
constexpr float kSilent = 1e-4F;
// Only a bound for a wait that normally ends in milliseconds; nothing is timed against it.
constexpr int kPatienceMs = 10000;

// The speaker's output as the monitor delivers it: the loudness of each block, in order.
class SpeakerMonitor {
public:
    SpeakerMonitor() {
        m_hal = AudioHal::create();
        AudioRecordStreamHandlers handlers;
        handlers.onBlock = [this](const AudioBlock& block) {
            float peak = 0.0F;
            for (std::uint32_t i = 0; i < block.frames * block.channels; ++i) {
                peak = std::max(peak, std::abs(block.samples[i]));
            }
            std::lock_guard lock(m_mutex);
            m_blocks.push_back({peak, block.frames});
        };
        auto opened = m_hal->openRecordStream(QStringLiteral("spk.monitor"), std::move(handlers));
        if (opened) {
            m_stream = std::move(opened.value());
            m_started = m_stream->start().ok();
            m_rate = m_stream->sampleRate();
        }
    }

    bool isRecording() const { return m_started; }

    // Marks the present: later questions are about what arrives after it.
    std::size_t mark() {
        std::lock_guard lock(m_mutex);
        return m_blocks.size();
    }
    // Waits until the blocks since `from` satisfy `done`; false if that took unreasonably long.
    bool waitFor(std::size_t from, const std::function<bool(const std::vector<float>& peaks, double seconds)>& done) {
        const QDeadlineTimer patience(kPatienceMs);
        while (!patience.hasExpired()) {
            {
                std::lock_guard lock(m_mutex);
                std::vector<float> peaks;
                std::uint64_t frames = 0;
                for (std::size_t i = from; i < m_blocks.size(); ++i) {
                    peaks.push_back(m_blocks[i].peak);
                    frames += m_blocks[i].frames;
                }
                if (done(peaks, static_cast<double>(frames) / m_rate)) {
                    return true;
                }
            }
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return false;
    }
    bool waitForAudible(std::size_t from) {
        return waitFor(from, [](const std::vector<float>& peaks, double) {
            return std::any_of(peaks.begin(), peaks.end(), [](float peak) { return peak > kAudible; });
        });
    }
    // The loudest block among those that arrive over the next `seconds` of monitor time.
    float loudestOver(double seconds) {
        float loudest = 0.0F;
        const std::size_t from = mark();
        waitFor(from, [&](const std::vector<float>& peaks, double recorded) {
            loudest = peaks.empty() ? 0.0F : *std::max_element(peaks.begin(), peaks.end());
            return recorded >= seconds;
        });
        return loudest;
    }

private:
    struct Block {
        float peak;
        std::uint32_t frames;
    };

    std::unique_ptr<AudioHal> m_hal;
    std::unique_ptr<AudioRecordStream> m_stream;
    bool m_started = false;
    double m_rate = 44100.0;
    std::mutex m_mutex;
    std::vector<Block> m_blocks;
};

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
    EXPECT_LT(monitor.loudestOver(0.1), kSilent);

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

// The keep-alive's kind of player: it keeps the speaker running with a buffer of seconds in the server,
// where a cue's holds milliseconds, and a stop really pauses it (a stream left running keeps the output
// awake and wakes us for more audio).
TEST_F(PulseSoundPlayerTest, RelaxedLoopHoldsSecondsInTheServerAndCorksWhenStopped) {
    auto cue = player(QStringLiteral(":/sounds/kalimba-start.wav"), SoundOutput::Latency::prompt);
    ASSERT_TRUE(cue && cue->play().ok());
    const std::optional<ServerStream> prompt = playingStreamHolding(0);
    ASSERT_TRUE(prompt);
    EXPECT_LT(prompt->bufferMicros, 100000);
    cue->stop();

    auto loop = player(QStringLiteral(":/sounds/tap-hi.wav"), SoundOutput::Latency::relaxed);
    ASSERT_TRUE(loop);
    loop->setNumberOfLoops(SoundPlayer::kLoopForever);
    loop->setVolume(0.0F);
    ASSERT_TRUE(loop->prepareToPlay().ok());
    ASSERT_TRUE(loop->play().ok());
    const std::optional<ServerStream> relaxed = playingStreamHolding(1000000);
    ASSERT_TRUE(relaxed);
    EXPECT_GE(relaxed->bufferMicros, 1000000);
    EXPECT_LT(monitor.loudestOver(4 * loop->duration()), kSilent);
    EXPECT_TRUE(loop->isPlaying());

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

}  // namespace
