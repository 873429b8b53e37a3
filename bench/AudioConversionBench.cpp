// What the capture callback spends on each device block besides the audio server itself: measuring
// the two levels and converting to 16 kHz mono, for a full 4096-frame block. The budget is the
// block's duration (85 ms at 48 kHz); anything near a millisecond would be worth a look.
#include "audio/AudioLevels.h"
#include "audio/SampleConverter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::vector<float> speechLikeBlock(double rate, std::uint32_t channels) {
    std::vector<float> block(SampleConverter::renderCapacity(channels));
    for (std::size_t i = 0; i < block.size(); ++i) {
        const double t = static_cast<double>(i / channels) / rate;
        block[i] = static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * 220.0 * t) +
                                      0.1 * std::sin(2.0 * std::numbers::pi * 1870.0 * t));
    }
    return block;
}

void convertAndMeter(benchmark::State& state, double rate, std::uint32_t channels) {
    const std::vector<float> block = speechLikeBlock(rate, channels);
    SampleConverter converter;
    converter.configure(rate, channels);
    for (auto _ : state) {
        const auto levels = AudioLevels::measure(block.data(), channels, SampleConverter::kMaxFramesPerBlock);
        const auto samples = converter.convert(block.data(), SampleConverter::kMaxFramesPerBlock);
        benchmark::DoNotOptimize(levels);
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SampleConverter::kMaxFramesPerBlock);
}

void BM_ConvertAndMeter_48kStereo(benchmark::State& state) {
    convertAndMeter(state, 48000.0, 2);
}
void BM_ConvertAndMeter_44k1Mono(benchmark::State& state) {
    convertAndMeter(state, 44100.0, 1);
}
void BM_ConvertAndMeter_16kMono(benchmark::State& state) {
    convertAndMeter(state, 16000.0, 1);
}

}  // namespace

BENCHMARK(BM_ConvertAndMeter_48kStereo);
BENCHMARK(BM_ConvertAndMeter_44k1Mono);
BENCHMARK(BM_ConvertAndMeter_16kMono);
BENCHMARK_MAIN();
