// How long the pinned whisper.cpp build takes for the two passes every dictation pays: the Silero
// speech gate and a full greedy decode of 11 s of speech (a weightless tiny model: the cost of the
// machinery, not of a real model's size).
#include <benchmark/benchmark.h>
#include <whisper.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string fixture(const char* relative) {
    return std::string(QUELVOX_FIXTURES_DIR) + "/" + relative;
}

std::vector<float> readMonoPcm16(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t offset = 12;
    while (offset + 8 <= bytes.size()) {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + offset + 4, 4);
        const bool isData = std::memcmp(bytes.data() + offset, "data", 4) == 0;
        offset += 8;
        if (isData) {
            const std::size_t count = std::min<std::size_t>(size, bytes.size() - offset) / 2;
            std::vector<float> samples(count);
            for (std::size_t i = 0; i < count; ++i) {
                std::int16_t value = 0;
                std::memcpy(&value, bytes.data() + offset + 2 * i, 2);
                samples[i] = static_cast<float>(value) / 32768.0f;
            }
            return samples;
        }
        offset += size + (size & 1u);
    }
    return {};
}

void quietLog(ggml_log_level, const char*, void*) {}

void BM_FullPassJfk(benchmark::State& state) {
    whisper_log_set(quietLog, nullptr);
    const auto samples = readMonoPcm16(fixture("speech/jfk.wav"));
    whisper_context_params contextParams = whisper_context_default_params();
    contextParams.use_gpu = false;
    whisper_context* context =
        whisper_init_from_file_with_params(fixture("speech/for-tests-ggml-tiny.en.bin").c_str(), contextParams);
    if (!context || samples.empty()) {
        state.SkipWithError("fixtures missing (QUELVOX_FIXTURES_DIR)");
        return;
    }
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.n_threads = static_cast<int>(state.range(0));
    params.print_progress = false;
    params.print_realtime = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(whisper_full(context, params, samples.data(), static_cast<int>(samples.size())));
    }
    whisper_free(context);
}
BENCHMARK(BM_FullPassJfk)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_VadJfk(benchmark::State& state) {
    whisper_log_set(quietLog, nullptr);
    auto samples = readMonoPcm16(fixture("speech/jfk.wav"));
    whisper_vad_context_params contextParams = whisper_vad_default_context_params();
    contextParams.use_gpu = false;
    whisper_vad_context* vad =
        whisper_vad_init_from_file_with_params(fixture("speech/for-tests-silero-v6.2.0-ggml.bin").c_str(), contextParams);
    if (!vad || samples.empty()) {
        state.SkipWithError("fixtures missing (QUELVOX_FIXTURES_DIR)");
        return;
    }
    const whisper_vad_params params = whisper_vad_default_params();
    for (auto _ : state) {
        whisper_vad_segments* segments =
            whisper_vad_segments_from_samples(vad, params, samples.data(), static_cast<int>(samples.size()));
        benchmark::DoNotOptimize(whisper_vad_segments_n_segments(segments));
        whisper_vad_free_segments(segments);
    }
    whisper_vad_free(vad);
}
BENCHMARK(BM_VadJfk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
