// How long a dictation waits for its first audio: from the start request to the first block in the
// handler. Cold means connecting to the server and opening the stream first; uncorking resumes a stream
// kept open and stopped, which is how the microphone stays ready between recordings.
//
// Runs inside scripts/test-session against its paced source (vmic). A second stream keeps that source
// running for the whole run, as a real microphone is clocked by its sound card: without it the first
// block would wait for the idle null sink behind vmic to wake up, which says nothing about our code.
#include "QtBenchMain.h"
#include "platform/audio/AudioHal.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Gives up on a source that delivers nothing rather than hanging the run.
constexpr auto kFirstBlockLimit = std::chrono::seconds(5);

QString pacedSource() {
    const QByteArray name = qgetenv("QUELVOX_TEST_PACED_SOURCE");
    return name.isEmpty() ? QString() : QString::fromUtf8(name);
}

// Notes when the first block of a run arrives; reset before each run.
struct FirstBlock {
    std::atomic<Clock::rep> at{0};

    AudioRecordStreamHandlers handlers() {
        AudioRecordStreamHandlers h;
        h.onBlock = [this](const AudioBlock&) {
            Clock::rep none = 0;
            at.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
        };
        return h;
    }
    void reset() { at.store(0); }
    // The time from `start` to the first block, or a negative duration when none came in time.
    std::chrono::duration<double> waitSince(Clock::time_point start) const {
        while (at.load() == 0) {
            if (Clock::now() - start > kFirstBlockLimit) {
                return std::chrono::duration<double>(-1.0);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        return Clock::time_point(Clock::duration(at.load())) - start;
    }
};

// Keeps the paced source running while it exists; ready once the source delivers.
class Pacer {
public:
    Pacer() : m_hal(AudioHal::create()) {
        auto opened = m_hal->openRecordStream(pacedSource(), m_first.handlers());
        const auto start = Clock::now();
        if (opened.ok() && opened.value()->start().ok() && m_first.waitSince(start).count() >= 0) {
            m_stream = std::move(opened.value());
        }
    }
    bool running() const { return m_stream != nullptr; }

private:
    std::unique_ptr<AudioHal> m_hal;
    FirstBlock m_first;
    std::unique_ptr<AudioRecordStream> m_stream;
};

bool report(benchmark::State& state, std::chrono::duration<double> elapsed) {
    if (elapsed.count() < 0) {
        state.SkipWithError("no block within 5 s");
        return false;
    }
    state.SetIterationTime(elapsed.count());
    return true;
}

void BM_ColdConnectOpenStartToFirstBlock(benchmark::State& state) {
    Pacer pacer;
    if (!pacer.running()) {
        state.SkipWithError("no paced source: run inside scripts/test-session");
        return;
    }
    FirstBlock first;
    for (auto _ : state) {
        first.reset();
        const auto start = Clock::now();
        auto hal = AudioHal::create();
        auto opened = hal->openRecordStream(pacedSource(), first.handlers());
        if (!opened.ok() || !opened.value()->start().ok()) {
            state.SkipWithError("cannot open the paced source");
            return;
        }
        if (!report(state, first.waitSince(start))) {
            return;
        }
    }
}

void BM_OpenStartToFirstBlock(benchmark::State& state) {
    Pacer pacer;
    auto hal = AudioHal::create();
    if (!pacer.running() || !hal->connectToServer().ok()) {
        state.SkipWithError("no paced source: run inside scripts/test-session");
        return;
    }
    FirstBlock first;
    for (auto _ : state) {
        first.reset();
        const auto start = Clock::now();
        auto opened = hal->openRecordStream(pacedSource(), first.handlers());
        if (!opened.ok() || !opened.value()->start().ok()) {
            state.SkipWithError("cannot open the paced source");
            return;
        }
        if (!report(state, first.waitSince(start))) {
            return;
        }
    }
}

void BM_UncorkToFirstBlock(benchmark::State& state) {
    Pacer pacer;
    auto hal = AudioHal::create();
    FirstBlock first;
    auto opened = hal->openRecordStream(pacedSource(), first.handlers());
    if (!pacer.running() || !opened.ok()) {
        state.SkipWithError("no paced source: run inside scripts/test-session");
        return;
    }
    AudioRecordStream& stream = *opened.value();
    for (auto _ : state) {
        first.reset();
        const auto start = Clock::now();
        if (!stream.start().ok()) {
            state.SkipWithError("cannot start the stream");
            return;
        }
        if (!report(state, first.waitSince(start))) {
            return;
        }
        state.PauseTiming();
        (void)stream.stop();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ColdConnectOpenStartToFirstBlock)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStartToFirstBlock)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncorkToFirstBlock)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Stream events are posted to the application object; one connection per cold run is not news.
    return runQtBenchmarks<QCoreApplication>(argc, argv, QStringLiteral("com.quelvox.app.AudioHal.info=false"));
}
