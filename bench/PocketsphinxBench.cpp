// The system speech engine's cost: how long pocketsphinx takes per second of audio once its model is
// loaded, and what the one-time load costs. Audio is the shared jfk.wav (11 s of real speech).
#include "QtBenchMain.h"
#include "recognition/SpeechAnalyzer.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString kSpeechPath = QStringLiteral(QUELVOX_FIXTURES_DIR "/speech/jfk.wav");
constexpr double kSampleRate = 16000.0;

// Runs a task to its end in a nested event loop; the analyzer's results arrive as queued events.
template <typename T>
T await(QCoro::Task<T>&& task) {
    std::optional<T> result;
    QCoro::waitFor([](QCoro::Task<T> running, std::optional<T>& out) -> QCoro::Task<> {
        out.emplace(co_await running);
    }(std::move(task), result));
    return std::move(*result);
}

std::optional<std::vector<float>> speech(SpeechAnalyzer& analyzer) {
    auto samples = await(analyzer.readAudioFile(kSpeechPath));
    if (!samples) {
        return std::nullopt;
    }
    return std::move(samples.value());
}

// Reported as "decode_s_per_audio_s": wall seconds spent per second of audio (below 1 is faster than
// real time). The model is loaded before timing starts.
void BM_PocketsphinxDecodePerAudioSecond(benchmark::State& state) {
    SpeechAnalyzer analyzer;
    const std::optional<std::vector<float>> samples = speech(analyzer);
    if (!samples) {
        state.SkipWithError("jfk.wav fixture is missing (QUELVOX_FIXTURES_DIR)");
        return;
    }
    if (!await(analyzer.analyze(std::vector<float>(1600, 0.0f), SpeechAnalyzer::kLocale))) {
        state.SkipWithError("the pocketsphinx model does not load");
        return;
    }
    const double audioSeconds = static_cast<double>(samples->size()) / kSampleRate;
    for (auto _ : state) {
        auto results = await(analyzer.analyze(*samples, SpeechAnalyzer::kLocale));
        benchmark::DoNotOptimize(results);
    }
    state.counters["audio_s"] = audioSeconds;
    state.counters["decode_s_per_audio_s"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PocketsphinxDecodePerAudioSecond)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The one-time cost the first system speech dictation pays: loading the model (plus a 0.1 s decode).
void BM_PocketsphinxModelLoad(benchmark::State& state) {
    for (auto _ : state) {
        SpeechAnalyzer analyzer;
        auto results = await(analyzer.analyze(std::vector<float>(1600, 0.0f), SpeechAnalyzer::kLocale));
        if (!results) {
            state.SkipWithError("the pocketsphinx model does not load");
            return;
        }
    }
}
BENCHMARK(BM_PocketsphinxModelLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A recogniser prepared ahead (as at start) and then its first decode against its second: what a first
// dictation still pays once the model is in. Each iteration a fresh analyzer; 4 s of the recording.
void BM_PocketsphinxFirstDecodeAfterPreparing(benchmark::State& state) {
    std::vector<double> firsts;
    std::vector<double> seconds;
    for (auto _ : state) {
        SpeechAnalyzer analyzer;
        std::optional<std::vector<float>> samples = speech(analyzer);
        if (!samples) {
            state.SkipWithError("jfk.wav fixture is missing (QUELVOX_FIXTURES_DIR)");
            return;
        }
        samples->resize(std::min(samples->size(), static_cast<std::size_t>(4 * kSampleRate)));
        analyzer.prepare();
        while (!analyzer.isLoaded()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        for (std::vector<double>* timings : {&firsts, &seconds}) {
            QElapsedTimer timer;
            timer.start();
            auto results = await(analyzer.analyze(*samples, SpeechAnalyzer::kLocale));
            benchmark::DoNotOptimize(results);
            timings->push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? -1.0 : values[values.size() / 2];
    };
    state.counters["first_decode_ms"] = median(firsts);
    state.counters["second_decode_ms"] = median(seconds);
}
BENCHMARK(BM_PocketsphinxFirstDecodeAfterPreparing)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The analyzer hands results back through the event loop.
    return runQtBenchmarks<QCoreApplication>(argc, argv);
}
