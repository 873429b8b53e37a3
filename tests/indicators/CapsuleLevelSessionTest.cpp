#include "../audio/PulseSession.h"
#include "audio/AudioDeviceManager.h"
#include "audio/MediaPauseHook.h"
#include "audio/OutputMuteHook.h"
#include "audio/Recorder.h"
#include "audio/ToastPresenter.h"
#include "core/NotificationManager.h"
#include "indicators/AudioVisualizer.h"
#include "indicators/MiniRecorderView.h"
#include "indicators/RecorderStatusDisplay.h"
#include "platform/audio/AudioFiles.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using namespace PulseSession;

// Writes into the pipe-source microphone on the wall clock, 20 ms at a time, so that the recorder
// meets speech and silence as a real microphone would deliver them.
class PacedMicrophone {
public:
    explicit PacedMicrophone(std::vector<std::int16_t> samples) : m_samples(std::move(samples)) {
        m_thread = std::thread([this] { run(); });
    }
    ~PacedMicrophone() {
        m_stop = true;
        m_thread.join();
    }
    bool finished() const { return m_finished; }

private:
    void run() {
        constexpr std::size_t kChunk = 320;  // 20 ms at 16 kHz
        const int fd = ::open(qgetenv("QUELVOX_TEST_MIC_FIFO").constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            m_finished = true;
            return;
        }
        QElapsedTimer clock;
        clock.start();
        for (std::size_t at = 0; at < m_samples.size() && !m_stop; at += kChunk) {
            const std::size_t count = std::min(kChunk, m_samples.size() - at);
            if (::write(fd, m_samples.data() + at, count * sizeof(std::int16_t)) < 0) {
                break;
            }
            const qint64 due = static_cast<qint64>((at + count) / 16);  // ms of audio written so far
            if (const qint64 ahead = due - clock.elapsed(); ahead > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ahead));
            }
        }
        ::close(fd);
        m_finished = true;
    }

    std::vector<std::int16_t> m_samples;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

double tallest(const AudioVisualizer& bars) {
    const auto& heights = bars.targetHeights();
    return *std::max_element(heights.begin(), heights.end());
}

TEST(CapsuleLevelSession, TheBarsRiseWithSpeechAndFallBackInSilence) {
    ASSERT_TRUE(available()) << "run inside scripts/test-session";
    ASSERT_FIXTURE(jfk, "speech/jfk.wav");
    const auto decoded = AudioFiles::decodeToMono16k(jfk);
    ASSERT_TRUE(decoded.ok());
    std::vector<std::int16_t> speech;
    for (const float sample : decoded.value()) {
        speech.push_back(static_cast<std::int16_t>(std::clamp(sample, -1.0F, 1.0F) * 32767));
    }
    ASSERT_GT(speech.size(), 48000U);
    // 2.5 s of the speech, then 2 s of silence.
    std::vector<std::int16_t> fed(speech.begin() + 8000, speech.begin() + 8000 + 40000);
    fed.resize(fed.size() + 32000, 0);

    QTemporaryDir dir;
    auto hal = AudioHal::create();
    ASSERT_TRUE(hal->connectToServer().ok());
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    NotificationCenter center;
    AudioDeviceManager devices({*hal, defaults, center, ToastPresenter::none()});
    NotificationManager notes(Clock::system());
    Recorder recorder({*hal, devices, Clock::system(), defaults, center, notes, ToastPresenter::none(),
                       MediaPauseHook::none(), OutputMuteHook::none()});

    MiniRecorderView capsule;
    capsule.resize(MiniRecorderView::kSize);
    capsule.setContentVisible(true);
    capsule.setRecordingState(RecordingState::idle);
    capsule.setRecordingState(RecordingState::recording);
    QObject::connect(&recorder, &Recorder::audioMeterChanged, &capsule,
                     [&] { capsule.setAudioMeter(recorder.audioMeter()); });
    AudioVisualizer* bars = capsule.statusDisplay()->levels();
    ASSERT_NE(bars, nullptr);

    ASSERT_TRUE(QCoro::waitFor(recorder.startRecording(dir.filePath(QStringLiteral("jfk.wav")))).ok());
    double duringSpeech = 0;
    double lastInSilence = 0;
    {
        PacedMicrophone microphone(fed);
        // While the speech plays, note the tallest bar; once it is over, where the bars come to rest.
        QElapsedTimer played;
        played.start();
        EXPECT_TRUE(eventually(
            [&] {
                if (played.elapsed() < 2500) {
                    duringSpeech = std::max(duringSpeech, tallest(*bars));
                } else if (played.elapsed() > 3800) {
                    lastInSilence = tallest(*bars);
                }
                return microphone.finished();
            },
            std::chrono::seconds(20)))
            << "the speech did not play to its end";
    }
    recorder.stopRecording();
    QCoro::waitFor(recorder.waitForRecordingFinalized());
    // The meter and the no-audio checks end on a later turn of the loop: let them, or what they hold is
    // still waiting when the program ends.
    QCoreApplication::sendPostedEvents();

    EXPECT_GT(duringSpeech, 14.0) << "speech lifts the bars well above their 4-point floor";
    // The meter's idle flicker keeps them a little alive; they stay near the floor.
    EXPECT_LT(lastInSilence, 8.0) << "silence lets them fall back";
}

}  // namespace
