// How long a dictation waits for its audio: from the recorder's start request to the first sample in
// the recording file. Cold means the microphone was released (a stream is opened and started first);
// from standby the stream already runs and the file begins with the lookback, written during the start.
//
// Runs inside scripts/test-session against its paced source (vmic), through the whole recorder: the
// main thread's request, the set-up thread, the engine. A second stream keeps vmic running for the
// whole run, as a real microphone is clocked by its sound card: a null sink that has just woken up
// stalls its monitor for about a second, which says nothing about our code.
#include "QtBenchMain.h"
#include "audio/AudioDeviceManager.h"
#include "audio/MediaPauseHook.h"
#include "audio/OutputMuteHook.h"
#include "audio/Recorder.h"
#include "audio/ToastPresenter.h"
#include "core/NotificationManager.h"
#include "platform/audio/AudioHal.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Gives up on a source that delivers nothing rather than hanging the run.
constexpr auto kFirstSampleLimit = std::chrono::seconds(5);
// Long enough for the ring to fill again between two starts from standby, as between two dictations.
constexpr auto kBetweenDictations = std::chrono::milliseconds(800);

QString pacedSource() {
    const QByteArray name = qgetenv("QUELVOX_TEST_PACED_SOURCE");
    return name.isEmpty() ? QString() : QString::fromUtf8(name);
}

// The recorder with everything it needs, choosing the paced source as the custom device.
class Rig {
public:
    Rig()
        : m_hal(AudioHal::create()),
          m_defaults(m_dir.filePath(QStringLiteral("defaults.json"))),
          m_notes(Clock::system()) {
        if (pacedSource().isEmpty() || !keepSourceRunning()) {
            return;
        }
        m_devices = std::make_unique<AudioDeviceManager>(
            AudioDeviceManager::Services{*m_hal, m_defaults, m_center, ToastPresenter::none()});
        const auto source = m_hal->sourceByUid(pacedSource());
        if (!source) {
            return;
        }
        m_devices->selectDeviceAndSwitchToCustomMode(source.value().id);
        m_recorder = std::make_unique<Recorder>(Recorder::Services{*m_hal, *m_devices, Clock::system(), m_defaults,
                                                                   m_center, m_notes, ToastPresenter::none(),
                                                                   MediaPauseHook::none(), OutputMuteHook::none()});
    }

    bool ready() const { return m_recorder != nullptr; }
    Recorder& recorder() { return *m_recorder; }
    UserDefaults& defaults() { return m_defaults; }
    QString file() const { return m_dir.filePath(QStringLiteral("take.wav")); }

    // The time from the request to the first sample on disk, or a negative duration when none came.
    std::chrono::duration<double> startAndTimeFirstSample() {
        QFile::remove(file());
        const auto began = SteadyClock::now();
        auto starting = m_recorder->startRecording(file());
        while (QFileInfo(file()).size() <= 44) {
            if (SteadyClock::now() - began > kFirstSampleLimit) {
                return std::chrono::duration<double>(-1.0);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::usleep(20);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        const std::chrono::duration<double> elapsed = SteadyClock::now() - began;
        if (!QCoro::waitFor(starting).ok()) {
            return std::chrono::duration<double>(-1.0);
        }
        return elapsed;
    }

    void stop() {
        m_recorder->stopRecording();
        QCoro::waitFor(m_recorder->waitForRecordingFinalized());
        QCoro::waitFor(m_recorder->drainSetupQueue());
        QCoreApplication::processEvents();
    }

private:
    bool keepSourceRunning() {
        AudioRecordStreamHandlers counting;
        counting.onBlock = [this](const AudioBlock& block) { m_pacedFrames += block.frames; };
        auto opened = m_hal->openRecordStream(pacedSource(), std::move(counting));
        if (!opened || !opened.value()->start()) {
            return false;
        }
        m_pacer = std::move(opened.value());
        const auto began = SteadyClock::now();
        while (m_pacedFrames.load() < 8000) {
            if (SteadyClock::now() - began > kFirstSampleLimit) {
                return false;
            }
            QThread::msleep(5);
        }
        return true;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<AudioHal> m_hal;
    std::atomic<std::uint64_t> m_pacedFrames{0};
    std::unique_ptr<AudioRecordStream> m_pacer;
    UserDefaults m_defaults;
    NotificationCenter m_center;
    NotificationManager m_notes;
    std::unique_ptr<AudioDeviceManager> m_devices;
    std::unique_ptr<Recorder> m_recorder;
};

bool report(benchmark::State& state, std::chrono::duration<double> elapsed) {
    if (elapsed.count() < 0) {
        state.SkipWithError("no sample in the file within 5 s");
        return false;
    }
    state.SetIterationTime(elapsed.count());
    return true;
}

void BM_ColdStartToFirstSampleInFile(benchmark::State& state) {
    Rig rig;
    if (!rig.ready()) {
        state.SkipWithError("no paced source: run inside scripts/test-session");
        return;
    }
    rig.defaults().setBool(QString::fromLatin1(Recorder::kKeepMicReadyKey), false);
    for (auto _ : state) {
        if (!report(state, rig.startAndTimeFirstSample())) {
            return;
        }
        state.PauseTiming();
        rig.stop();
        state.ResumeTiming();
    }
}

void BM_StandbyStartToFirstSampleInFile(benchmark::State& state) {
    Rig rig;
    if (!rig.ready()) {
        state.SkipWithError("no paced source: run inside scripts/test-session");
        return;
    }
    rig.defaults().setBool(QString::fromLatin1(Recorder::kKeepMicReadyKey), true);
    rig.recorder().enterStandby();
    QCoro::waitFor(rig.recorder().drainSetupQueue());
    QCoreApplication::processEvents();
    if (!rig.recorder().isInStandby()) {
        state.SkipWithError("could not enter standby");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QThread::msleep(static_cast<unsigned long>(kBetweenDictations.count()));
        state.ResumeTiming();
        if (!report(state, rig.startAndTimeFirstSample())) {
            return;
        }
        state.PauseTiming();
        rig.stop();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ColdStartToFirstSampleInFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StandbyStartToFirstSampleInFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // Queued calls and stream events need the application object; the per-start lines are not news here.
    return runQtBenchmarks<QCoreApplication>(argc, argv, QStringLiteral("com.quelvox.app.*.info=false"));
}
