/*
 * Pins down how interleaved float blocks at a device's rate become 16-bit mono samples at 16 kHz,
 * through expected values worked out by hand. The static functions are tested first: buffer sizes,
 * output counts, then conversion into a caller's buffer. After them comes the converter object,
 * which has to be configured before it yields samples and keeps its own buffer across format
 * changes. A parameterised tone test finally runs many blocks in sequence, to show that restarting
 * at each block's first frame harms neither pitch nor level.
 */
#include "audio/SampleConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Sizes the output for the largest block at this rate, then cuts it to the count the conversion
// returns, so comparisons also check the length. The channel count must not be zero, since it
// divides the input size.
std::vector<std::int16_t> convertBlock(const std::vector<float>& interleaved, std::uint32_t channels, double rate) {
    const auto frames = static_cast<std::uint32_t>(interleaved.size() / channels);
    std::vector<std::int16_t> output(SampleConverter::conversionCapacity(rate));
    const std::size_t count =
        SampleConverter::convert(interleaved.data(), frames, channels, rate, output.data(), output.size());
    output.resize(count);
    return output;
}

// The frames of `frames` frames × `channels`, each value given by `value(frame, channel)`.
template <typename Fn>
std::vector<float> makeBlock(std::uint32_t frames, std::uint32_t channels, Fn value) {
    // Widening to size_t before multiplying keeps the product out of 32-bit arithmetic.
    std::vector<float> block(std::size_t{frames} * channels);
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (std::uint32_t j = 0; j < channels; ++j) {
            block[std::size_t{i} * channels + j] = value(i, j);
        }
    }
    return block;
}

// Truncates toward zero as the converter is expected to: 0.5 gives 16383.5, hence 16383. There is
// no clamp, so the mean must lie within -1 to 1.
std::int16_t scaled(float mean) {
    return static_cast<std::int16_t>(mean * 32767.0f);
}

}  // namespace

TEST(SampleConverter, BufferSizesFollowTheDeviceFormat) {
    // Each valid capacity is the floor of 4096 × 16000 / rate, plus one. At 44.1 kHz that is
    // 1486.08, so 1486 + 1 = 1487. Zero, negative and NaN rates give 0.
    const std::pair<double, std::uint32_t> conversion[] = {
        {48000.0, 1366}, {44100.0, 1487}, {16000.0, 4097}, {8000.0, 8193},
        {96000.0, 683},  {0.0, 0},        {-48000.0, 0},   {std::nan(""), 0},
    };
    for (const auto& [rate, capacity] : conversion) {
        EXPECT_EQ(SampleConverter::conversionCapacity(rate), capacity) << rate;
    }
    EXPECT_EQ(SampleConverter::renderCapacity(1), 4096u);
    EXPECT_EQ(SampleConverter::renderCapacity(2), 8192u);
    EXPECT_EQ(SampleConverter::renderCapacity(6), 24576u);

    // Each block yields its own floor: no remainder is carried to the next one.
    const std::tuple<double, std::uint32_t, std::uint32_t> counts[] = {
        {48000.0, 512, 170}, {44100.0, 512, 185},   {16000.0, 512, 512},   {8000.0, 256, 512},
        {48000.0, 2, 0},     {48000.0, 4096, 1365}, {44100.0, 4096, 1486}, {96000.0, 4096, 682},
    };
    // For instance, 512 frames at 44.1 kHz make 185.76 samples, of which 185 are given, and two
    // frames at 48 kHz make none.
    for (const auto& [rate, frames, samples] : counts) {
        EXPECT_EQ(SampleConverter::outputCount(rate, frames), samples) << rate << " Hz, " << frames << " frames";
    }
}

// Output sample k is read at frame position k × rate / 16000. At 44.1 kHz the step is 2.75625, so
// sample 1 lies between frames 2 and 3, and 0.75625 × 32767 gives 24780. At 8 kHz the step is 0.5,
// and the last position, 2.5, has no following frame to blend with, so frame 2 is repeated.
TEST(SampleConverter, HandComputedBlocks) {
    struct Case {
        const char* name;
        double rate;
        std::uint32_t channels;
        std::vector<float> input;
        // Negative values show where the clamp acts: -1.0 scales to -32767, yet -1.5 ends at
        // -32768, so the limit is that of the 16-bit range and not -1.0 before scaling.
        std::vector<std::int16_t> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"channel mean, truncated toward zero", 16000.0, 2, {0.5f, 0.25f, -0.5f, -0.25f}, {12287, -12287}},
        {"full scale is 32767 either way", 16000.0, 1,
         {1.0f, -1.0f, 0.5f, -0.5f, 0.0f}, {32767, -32767, 16383, -16383, 0}},
        {"out of range clamps, NaN is full scale", 16000.0, 1,
         {1.5f, -1.5f, kNaN, kInf, -kInf}, {32767, -32768, 32767, 32767, -32768}},
        // Clamping after the mean: a per-channel clamp would give 0 for (2, -1) and 32767 for (1, 2) alike.
        {"clamp applies to the mean", 16000.0, 2, {1.0f, 2.0f, 2.0f, -1.0f, -3.0f, 0.0f}, {32767, 16383, -32768}},
        {"all six channels count", 16000.0, 6, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.6f}, {3276}},
        {"decimation takes every third frame unfiltered", 48000.0, 1,
         {0.1f, 0.9f, 0.9f, 0.2f, 0.9f, 0.9f, 0.3f, 0.9f, 0.9f, 0.9f}, {3276, 6553, 9830}},
        {"44.1 kHz interpolates frames 2 and 3 at 0.75625", 44100.0, 1,
         {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}, {0, 24780}},
        {"8 kHz doubles with midpoints and repeats the last frame", 8000.0, 1,
         {0.0f, 0.5f, 1.0f}, {0, 8191, 16383, 24575, 32767, 32767}},
        {"a block too short for one output sample yields none", 48000.0, 2, {0.5f, 0.5f, 0.5f, 0.5f}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(convertBlock(c.input, c.channels, c.rate), c.expected) << c.name;
    }
}

TEST(SampleConverter, DeviceBlockExamples) {
    // 48 kHz stereo, 512 frames: sample i is the mean of frame 3i.
    const auto stereo = makeBlock(512, 2, [](std::uint32_t i, std::uint32_t j) {
        // The channels carry different signals, so dropping one or reading the wrong frame changes
        // the mean.
        return j == 0 ? std::sin(0.01f * static_cast<float>(i)) * 0.8f : static_cast<float>(i % 17) / 40.0f;
    });
    const auto decimated = convertBlock(stereo, 2, 48000.0);
    ASSERT_EQ(decimated.size(), 170u);
    for (std::size_t i = 0; i < decimated.size(); ++i) {
        // Frame 3i of a stereo block begins at index 3i × 2 = 6i.
        EXPECT_EQ(decimated[i], scaled((stereo[6 * i] + stereo[6 * i + 1]) / 2.0f)) << i;
    }

    // 16 kHz is not resampled: 512 frames give 512 channel means.
    const auto same = convertBlock(stereo, 2, 16000.0);
    ASSERT_EQ(same.size(), 512u);
    for (std::size_t i = 0; i < same.size(); ++i) {
        EXPECT_EQ(same[i], scaled((stereo[2 * i] + stereo[2 * i + 1]) / 2.0f)) << i;
    }

    // 8 kHz mono, 256 frames: 512 samples, odd ones midway between neighbours, the last one frame 255.
    const auto mono =
        makeBlock(256, 1, [](std::uint32_t i, std::uint32_t) { return static_cast<float>(i % 13) / 13.0f - 0.4f; });
    const auto doubled = convertBlock(mono, 1, 8000.0);
    ASSERT_EQ(doubled.size(), 512u);
    // Stops before frame 255 because the midpoint reads mono[k + 1], and the block ends at index
    // 255.
    for (std::size_t k = 0; k < 255; ++k) {
        EXPECT_EQ(doubled[2 * k], scaled(mono[k])) << k;
        EXPECT_EQ(doubled[2 * k + 1], scaled(mono[k] + (mono[k + 1] - mono[k]) * 0.5f)) << k;
    }
    EXPECT_EQ(doubled[510], scaled(mono[255]));
    EXPECT_EQ(doubled[511], scaled(mono[255]));

    // 96 kHz, six channels, a full block.
    const auto six = makeBlock(4096, 6, [](std::uint32_t, std::uint32_t j) {
        const float values[] = {1.0f, -1.0f, 0.5f, 0.5f, 0.0f, 0.0f};
        return values[j];
    });
    // The six values sum to 1, so the mean is 1/6 and 32767 / 6 truncates to 5461. At 96 kHz, 4096
    // / 6 gives 682 samples.
    EXPECT_EQ(convertBlock(six, 6, 96000.0), std::vector<std::int16_t>(682, 5461));
}

TEST(SampleConverter, FractionIsTakenInDoublePrecisionFarIntoABlock) {
    // Sample 1483 of a 44.1 kHz block sits at position 4087.51875, between a frame at -1 and one at +1:
    // (-1 + 2 × 0.51875) × 32767 = 1228.8. Had the fraction been taken from the position in single
    // precision, it would read 0.5188 and give 1231.
    std::vector<float> block(4096, 0.0f);
    // Opposite full-scale neighbours make the slope 2 per frame, so a fraction wrong by only
    // 0.00005 moves the result by about 3.
    block[4087] = -1.0f;
    block[4088] = 1.0f;
    const auto samples = convertBlock(block, 1, 44100.0);
    ASSERT_EQ(samples.size(), 1486u);
    EXPECT_EQ(samples[1483], 1228);
}

TEST(SampleConverter, BlockThatDoesNotFitIsDroppedWhole) {
    // At 16 kHz these 4098 frames would need 4098 samples, one more than the output holds. The
    // filler 7 differs from the 16383 that 0.5 would give, so a partial write would show.
    const std::vector<float> block(4098, 0.5f);
    std::vector<std::int16_t> output(4097, 7);
    EXPECT_EQ(SampleConverter::convert(block.data(), 4098, 1, 16000.0, output.data(), output.size()), 0u);
    EXPECT_EQ(output, std::vector<std::int16_t>(4097, 7));

    // Missing data, no channels or an unusable rate convert nothing and touch nothing.
    EXPECT_EQ(SampleConverter::convert(nullptr, 16, 1, 16000.0, output.data(), output.size()), 0u);
    // Each of these calls spoils a single argument and leaves the others usable, so every
    // rejection is tested on its own.
    EXPECT_EQ(SampleConverter::convert(block.data(), 16, 0, 16000.0, output.data(), output.size()), 0u);
    EXPECT_EQ(SampleConverter::convert(block.data(), 16, 1, 0.0, output.data(), output.size()), 0u);
    EXPECT_EQ(SampleConverter::convert(block.data(), 16, 1, std::nan(""), output.data(), output.size()), 0u);
    EXPECT_EQ(output, std::vector<std::int16_t>(4097, 7));
}

TEST(SampleConverter, OwnedBufferGrowsOnSwitchAndNeverShrinks) {
    // Long enough for 4096 stereo frames; the mono call reads only the first half.
    const std::vector<float> block(2 * 4096, 0.25f);
    SampleConverter converter;
    EXPECT_TRUE(converter.convert(block.data(), 4096).empty()) << "unconfigured";

    converter.configure(48000.0, 2);
    EXPECT_EQ(converter.capacity(), 1366u);
    EXPECT_EQ(converter.convert(block.data(), 4096).size(), 1365u);

    // Going from 48 kHz to 16 kHz needs more room, so the buffer grows from 1366 to 4097.
    converter.reconfigure(16000.0, 1);
    EXPECT_EQ(converter.capacity(), 4097u);
    EXPECT_EQ(converter.convert(block.data(), 4096).size(), 4096u);

    // The smaller format keeps the 4097 slots, but the sample count follows the new rate and not
    // the capacity.
    converter.reconfigure(48000.0, 2);
    EXPECT_EQ(converter.capacity(), 4097u);
    const auto samples = converter.convert(block.data(), 4096);
    ASSERT_EQ(samples.size(), 1365u);
    EXPECT_EQ(samples.front(), 8191);

    // Unlike reconfigure, configure sizes the buffer afresh, so the capacity falls back to 1366.
    converter.configure(48000.0, 2);
    EXPECT_EQ(converter.capacity(), 1366u);

    // After clearing, conversion yields nothing, just as before the first configure.
    converter.clear();
    EXPECT_TRUE(converter.convert(block.data(), 4096).empty());
}

// A tone through the converter keeps its pitch and its level at every supported device format: the
// channel mean, the rate ratio and the per-block restart together must not bend it.
class SampleConverterTone : public ::testing::TestWithParam<std::tuple<double, std::uint32_t>> {};

TEST_P(SampleConverterTone, KeepsFrequencyAndLevel) {
    const auto [rate, channels] = GetParam();
    constexpr double kFrequency = 440.0;
    constexpr float kAmplitude = 0.5f;
    // Even at 96 kHz, 24 blocks of 4096 frames last 1.024 s, which holds about 450 periods of the
    // tone.
    constexpr std::uint32_t kBlocks = 24;

    SampleConverter converter;
    converter.configure(rate, channels);
    std::vector<std::int16_t> output;
    // Counts input frames across blocks so that the sine's phase runs on from one block to the
    // next.
    std::uint64_t frame = 0;
    for (std::uint32_t b = 0; b < kBlocks; ++b) {
        const auto block =
            makeBlock(SampleConverter::kMaxFramesPerBlock, channels, [&](std::uint32_t i, std::uint32_t) {
                const double t = static_cast<double>(frame + i) / rate;
                return kAmplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * kFrequency * t));
            });
        // Must come after the block is made, because the lambda reads frame by reference.
        frame += SampleConverter::kMaxFramesPerBlock;
        const auto samples = converter.convert(block.data(), SampleConverter::kMaxFramesPerBlock);
        ASSERT_EQ(samples.size(), SampleConverter::outputCount(rate, SampleConverter::kMaxFramesPerBlock));
        output.insert(output.end(), samples.begin(), samples.end());
    }

    // Pitch: rising zero crossings per second of 16 kHz output.
    int crossings = 0;
    for (std::size_t i = 1; i < output.size(); ++i) {
        // Going from below zero to zero or above counts once per period, even when a sample is
        // exactly 0: -5, 0, 7 is one crossing.
        crossings += output[i - 1] < 0 && output[i] >= 0 ? 1 : 0;
    }
    const double seconds = static_cast<double>(output.size()) / 16000.0;
    // The half-percent margin, 2.2 Hz, leaves room for the fraction each block drops. At 96 kHz
    // that is 0.67 of 682.67 samples, or about 0.1%.
    EXPECT_NEAR(crossings / seconds, kFrequency, kFrequency * 0.005);

    double sumOfSquares = 0.0;
    int peak = 0;
    for (const std::int16_t s : output) {
        // Summed in double, since the squares of this many samples would overflow an int.
        sumOfSquares += static_cast<double>(s) * s;
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    const double rms = std::sqrt(sumOfSquares / static_cast<double>(output.size())) / 32767.0;
    // Linear interpolation loses a little level when it adds samples (8 kHz); nothing else may.
    EXPECT_NEAR(rms, static_cast<double>(kAmplitude) / std::numbers::sqrt2, 0.015 * static_cast<double>(kAmplitude));
    // Interpolated values lie between their neighbours and the channels are identical, so the peak
    // may not pass 16383. The lower bound of 16055 allows for samples that miss the crest.
    EXPECT_LE(peak, static_cast<int>(kAmplitude * 32767.0f));
    EXPECT_GE(peak, static_cast<int>(kAmplitude * 32767.0f * 0.98f));
}

INSTANTIATE_TEST_SUITE_P(DeviceFormats, SampleConverterTone,
                         ::testing::Combine(::testing::Values(8000.0, 16000.0, 44100.0, 48000.0, 96000.0),
                                            ::testing::Values(1u, 2u, 6u)),
                         [](const ::testing::TestParamInfo<SampleConverterTone::ParamType>& format) {
                             // The cast to int drops the decimals, since GoogleTest does not
                             // accept a dot in a parameter name. A case reads 44100Hz_2ch, and
                             // five rates by three channel counts make fifteen.
                             return std::to_string(static_cast<int>(std::get<0>(format.param))) + "Hz_" +
                                    std::to_string(std::get<1>(format.param)) + "ch";
                         });
