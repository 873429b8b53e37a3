/*
 * Runs the work done for one audio block, which is measuring levels, converting, writing to the
 * lookback ring and appending to the file, and fails if any of it allocates memory. Converter,
 * ring, file and input block are built first for each format, so only the fifty passes through
 * that chain are counted.
 */
#include "audio/AudioLevels.h"
#include "audio/LookbackRingBuffer.h"
#include "audio/SampleConverter.h"
#include "audio/WavFileWriter.h"

#include "CountedAllocations.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

TEST(RealtimeAllocation, CallbackWorkAllocatesNothing) {
    QTemporaryDir dir;
    const struct {
        double rate;
        std::uint32_t channels;
    } formats[] = {{48000.0, 2}, {44100.0, 1}, {16000.0, 1}, {8000.0, 6}};

    for (const auto& format : formats) {
        SampleConverter converter;
        converter.configure(format.rate, format.channels);
        LookbackRingBuffer ring;
        WavFileWriter file;
        ASSERT_FALSE(file.open(dir.filePath(QStringLiteral("take.wav"))));
        std::vector<float> block(SampleConverter::renderCapacity(format.channels), 0.25f);

        // Counting starts here because configuring, opening the file and sizing the block may
        // allocate; moved further up, it would charge that set-up to the callback.
        const CountedAllocations allocations;
        for (int i = 0; i < 50; ++i) {
            const std::uint32_t frames = i % 2 == 0 ? 4096 : 512;
            const auto levels = AudioLevels::measure(block.data(), format.channels, frames);
            const auto samples = converter.convert(block.data(), frames);
            ring.write(samples.data(), samples.size());
            file.append(samples.data(), samples.size());
            EXPECT_TRUE(levels.has_value());
        }
        EXPECT_EQ(allocations.count(), 0) << format.rate << " Hz";
    }
}
