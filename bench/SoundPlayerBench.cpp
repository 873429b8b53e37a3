// How soon a cue sounds after the call that plays it.
//
//   BM_PlayCall             what play() costs its caller (the main thread) on a prepared player
//   BM_PreparedPlayToSound  from play() on a prepared player to the cue's first loud block at the speaker
//   BM_PreparedPlayToSoundWithKeepAlive
//                           the same while a relaxed player loops silence on the speaker, as the app's
//                           keep-alive does whenever a start cue plays
//   BM_ColdPlayToSound      the same for a player made and played at once (decode, stream set-up, play):
//                           what every cue would cost without preloading
//
// "At the speaker" is the arrival of the speaker sink's output on its monitor, recorded in blocks of up to
// 10 ms. A null sink renders ahead of a real device's clock, so this is the moment the server mixed the cue
// into the output, which is what our code controls; a sound card adds its own fixed output latency on top.
// Runs inside scripts/test-session, whose default sink "spk" is a null sink.
#include "QtBenchMain.h"
#include "platform/audio/AudioHal.h"
#include "platform/audio/SoundOutput.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr float kOnsetLevel = 0.05F;
// An idle null sink renders up to 2 s ahead; once a low-latency stream listens on its monitor, new sound shows
// there only after what was rendered before has drained. A real device would rewind its buffer instead.
constexpr auto kIdleSinkDrain = std::chrono::milliseconds(2500);
// Gives up on a sound that never arrives rather than hanging the run.
constexpr auto kSoundLimit = std::chrono::seconds(5);

// A 150 ms cue-like tone at −6 dBFS that is loud from its first millisecond, so the onset is sharp.
QString writeCue(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("cue.wav"));
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (file == nullptr) {
        return {};
    }
    std::vector<float> samples(7200);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] =
            static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 880.0 * static_cast<double>(i) / 48000.0));
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return path;
}

// Listens on the speaker's monitor for the first loud sample after each arm().
class OnsetDetector {
public:
    OnsetDetector() : m_hal(AudioHal::create()) {
        AudioRecordStreamHandlers handlers;
        handlers.onBlock = [this](const AudioBlock& block) { onBlock(block); };
        auto opened = m_hal->openRecordStream(QStringLiteral("spk.monitor"), std::move(handlers));
        if (opened.ok() && opened.value()->start().ok()) {
            m_stream = std::move(opened.value());
            std::this_thread::sleep_for(kIdleSinkDrain);
        }
    }
    bool listening() const { return m_stream != nullptr; }

    void arm() {
        m_onset.store(0);
        m_armed.store(true);
    }
    // Time from `start` to the onset, or a negative duration when none came in time.
    std::chrono::duration<double> waitSince(SteadyClock::time_point start) const {
        while (m_onset.load() == 0) {
            if (SteadyClock::now() - start > kSoundLimit) {
                return std::chrono::duration<double>(-1.0);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return SteadyClock::time_point(SteadyClock::duration(m_onset.load())) - start;
    }

private:
    void onBlock(const AudioBlock& block) {
        if (!m_armed.load()) {
            return;
        }
        const auto arrived = SteadyClock::now();
        for (std::uint32_t i = 0; i < block.frames * block.channels; ++i) {
            if (std::abs(block.samples[i]) > kOnsetLevel) {
                m_onset.store(arrived.time_since_epoch().count());
                m_armed.store(false);
                return;
            }
        }
    }

    std::unique_ptr<AudioHal> m_hal;
    std::unique_ptr<AudioRecordStream> m_stream;
    std::atomic<bool> m_armed{false};
    std::atomic<SteadyClock::rep> m_onset{0};
};

// Lets what is still queued in the server play out before the next run.
void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

bool report(benchmark::State& state, std::chrono::duration<double> elapsed) {
    if (elapsed.count() < 0) {
        state.SkipWithError("the cue never sounded within 5 s");
        return false;
    }
    state.SetIterationTime(elapsed.count());
    return true;
}

void BM_PlayCall(benchmark::State& state) {
    QTemporaryDir dir;
    const auto output = SoundOutput::create();
    auto created = output->createPlayer(writeCue(dir), SoundOutput::Latency::prompt);
    if (!created.ok() || !created.value()->prepareToPlay().ok()) {
        state.SkipWithError("no sound server: run inside scripts/test-session");
        return;
    }
    SoundPlayer& player = *created.value();
    for (auto _ : state) {
        player.rewind();
        (void)player.play();
        state.PauseTiming();
        player.stop();
        // Cues come seconds apart: by the next one the loop thread has long handled the server's answers to
        // this stop, and the lock is free.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
    }
}

void BM_PreparedPlayToSound(benchmark::State& state, bool withKeepAlive) {
    QTemporaryDir dir;
    OnsetDetector detector;
    const auto output = SoundOutput::create();
    auto created = output->createPlayer(writeCue(dir), SoundOutput::Latency::prompt);
    if (!detector.listening() || !created.ok() || !created.value()->prepareToPlay().ok()) {
        state.SkipWithError("no speaker monitor: run inside scripts/test-session");
        return;
    }
    std::unique_ptr<SoundPlayer> keepAlive;
    if (withKeepAlive) {
        auto silent = output->createPlayer(writeCue(dir), SoundOutput::Latency::relaxed);
        if (!silent.ok()) {
            state.SkipWithError("cannot make the keep-alive player");
            return;
        }
        keepAlive = std::move(silent.value());
        keepAlive->setVolume(0.0F);
        keepAlive->setNumberOfLoops(SoundPlayer::kLoopForever);
        (void)keepAlive->play();
        settle();
    }
    SoundPlayer& player = *created.value();
    for (auto _ : state) {
        detector.arm();
        const auto start = SteadyClock::now();
        player.rewind();
        (void)player.play();
        if (!report(state, detector.waitSince(start))) {
            return;
        }
        state.PauseTiming();
        player.stop();
        settle();
        state.ResumeTiming();
    }
}

void BM_ColdPlayToSound(benchmark::State& state) {
    QTemporaryDir dir;
    OnsetDetector detector;
    const QString cue = writeCue(dir);
    const auto output = SoundOutput::create();
    if (!detector.listening()) {
        state.SkipWithError("no speaker monitor: run inside scripts/test-session");
        return;
    }
    for (auto _ : state) {
        detector.arm();
        const auto start = SteadyClock::now();
        auto created = output->createPlayer(cue, SoundOutput::Latency::prompt);
        if (!created.ok()) {
            state.SkipWithError("cannot decode the cue");
            return;
        }
        (void)created.value()->play();
        if (!report(state, detector.waitSince(start))) {
            return;
        }
        state.PauseTiming();
        created.value().reset();
        settle();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PlayCall)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PreparedPlayToSound, alone, false)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PreparedPlayToSound, WithKeepAlive, true)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdPlayToSound)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Stream events are posted to the application object.
    return runQtBenchmarks<QCoreApplication>(argc, argv, QStringLiteral("com.quelvox.app.AudioHal.info=false"));
}
