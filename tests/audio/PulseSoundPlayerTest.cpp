#include "platform/AudioHal.h"
#include "platform/SoundOutput.h"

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

class PulseSoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qgetenv("QUELVOX_TEST_SPEAKER_SINK").isEmpty()) << "run inside scripts/test-session";
        ASSERT_TRUE(monitor.isRecording());
        // Nothing else plays: the speaker is silent before each test's sound.
        ASSERT_LT(monitor.loudestOver(0.1), kSilent);
    }

    std::unique_ptr<SoundPlayer> player(const QString& path) {
        auto created = output->createPlayer(path);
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

}  // namespace
