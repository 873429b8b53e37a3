// What LocalTranscriptionService adds on top of whisper.cpp: one transcription of jfk.wav through the
// service (file reading, tail trimming, the silence gate, the worker thread and the hop back to the main
// thread) against a bare whisper_full with the same parameters on the same loaded model and samples.
// The fixture model has no weights, so this measures the machinery, not a real model's size. The ratio
// printed at the end is the overhead; it should stay close to 1.
#include "platform/base/UserDefaults.h"
#include "recognition/AudioSampleReader.h"
#include "recognition/BundleResources.h"
#include "recognition/LocalTranscriptionService.h"
#include "recognition/SystemCapabilities.h"
#include "recognition/WhisperApi.h"
#include "recognition/WhisperContext.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <whisper.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

const QString kModelPath = QStringLiteral(QUELVOX_FIXTURES_DIR "/speech/for-tests-ggml-tiny.en.bin");
const QString kAudioPath = QStringLiteral(QUELVOX_FIXTURES_DIR "/speech/jfk.wav");

// Mean seconds per iteration, by benchmark name, for the ratio printed at the end.
std::map<std::string, double> g_meanSeconds;

template <typename T>
T await(QCoro::Task<T>&& task) {
    std::optional<T> result;
    QCoro::waitFor([](QCoro::Task<T> running, std::optional<T>& out) -> QCoro::Task<> {
        out.emplace(co_await running);
    }(std::move(task), result));
    return std::move(*result);
}

struct ServiceSetup {
    QTemporaryDir settingsFolder;
    std::unique_ptr<UserDefaults> settings;
    std::unique_ptr<LocalTranscriptionService> service;
    TranscriptionModel model = ImportedLocalModel::forFile(QStringLiteral("fixture"));

    explicit ServiceSetup(bool silenceGate) {
        settings = std::make_unique<UserDefaults>(settingsFolder.filePath(QStringLiteral("defaults.json")));
        LocalTranscriptionService::Options options;
        options.defaults = settings.get();
        options.context.resources = silenceGate ? BundleResources({Fixtures::sileroFolder()}) : BundleResources({});
        service = std::make_unique<LocalTranscriptionService>(
            settingsFolder.path(),
            [](const QString& name) -> std::optional<QString> {
                return name == QStringLiteral("fixture") ? std::optional<QString>(kModelPath) : std::nullopt;
            },
            options);
    }
};

void runService(benchmark::State& state, bool silenceGate, const char* key) {
    ServiceSetup setup(silenceGate);
    // The model is loaded once, as it is between dictations.
    if (!await(setup.service->transcribe(kAudioPath, setup.model)).ok()) {
        state.SkipWithError("the service could not transcribe the fixture");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const TranscriptionResult result = await(setup.service->transcribe(kAudioPath, setup.model));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        benchmark::DoNotOptimize(result.ok());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_meanSeconds[key] = total / static_cast<double>(state.iterations());
}

void BM_ServiceTranscribe(benchmark::State& state) {
    runService(state, true, "service");
}

void BM_ServiceTranscribeWithoutSilenceGate(benchmark::State& state) {
    runService(state, false, "service without the silence gate");
}

// The service's parameter table: the same threads, language and (empty) prompt.
whisper_full_params serviceParameters() {
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.n_threads = WhisperContext::decoderThreadCount(SystemCapabilities::current().cpuCoreCount);
    params.offset_ms = 0;
    params.translate = false;
    params.no_context = true;
    params.single_segment = false;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = true;
    params.suppress_nst = true;
    params.temperature = 0.2f;
    params.no_speech_thold = 0.8f;
    params.vad = false;
    params.language = "en";
    params.initial_prompt = "";
    return params;
}

void bareWhisperFull(benchmark::State& state) {
    WhisperApi::routeLibraryLog();
    whisper_context_params contextParams = whisper_context_default_params();
    contextParams.flash_attn = true;
    whisper_context* context = whisper_init_from_file_with_params(kModelPath.toUtf8().constData(), contextParams);
    auto samples = AudioSampleReader::read(kAudioPath);
    if (!context || !samples.ok()) {
        state.SkipWithError("the fixture model or audio could not be read");
        return;
    }
    const std::vector<float> trimmed = LocalTranscriptionService::trimTrailingSilence(samples.value(), 16000);

    const whisper_full_params params = serviceParameters();

    whisper_full(context, params, trimmed.data(), static_cast<int>(trimmed.size()));  // same warm state
    double total = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        whisper_reset_timings(context);
        benchmark::DoNotOptimize(whisper_full(context, params, trimmed.data(), static_cast<int>(trimmed.size())));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_meanSeconds["bare"] = total / static_cast<double>(state.iterations());
    whisper_free(context);
}

// On a thread of its own that ends with the benchmark, like the service's worker: ggml's OpenMP team
// belongs to the calling thread, and a team left idle on the main thread slows every later pass of the
// service's worker (the Silero pass fivefold), which would bias the comparison.
void BM_BareWhisperFull(benchmark::State& state) {
    std::thread runner([&state] { bareWhisperFull(state); });
    runner.join();
}

BENCHMARK(BM_BareWhisperFull)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceTranscribe)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceTranscribeWithoutSilenceGate)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The service's tasks resume on the main thread's event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto bare = g_meanSeconds.find("bare");
    if (bare == g_meanSeconds.end() || bare->second <= 0) {
        return 0;
    }
    for (const char* name : {"service", "service without the silence gate"}) {
        const auto service = g_meanSeconds.find(name);
        if (service != g_meanSeconds.end()) {
            std::printf("overhead ratio, %s / bare whisper_full: %.3f (%.3f s / %.3f s)\n", name,
                        service->second / bare->second, service->second, bare->second);
        }
    }
    return 0;
}
