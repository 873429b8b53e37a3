/*
 * Checks a ring that holds the newest audio samples, 12000 of them by default, and hands them over
 * oldest first. Samples are numbered consecutively, so the contents expected after any write can
 * be computed from counts alone. Data goes in through write and comes out through drain or flush,
 * both of which empty the ring; flush appends to an open WAV file. The cases cover sizing,
 * wrap-around, empty input, a randomised comparison with a plain deque, and draining while another
 * thread writes.
 */
#include "AudioTestFiles.h"
#include "audio/LookbackRingBuffer.h"
#include "audio/WavFileWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace {

// Samples numbered from `first`, so any loss, duplicate or reordering shows.
std::vector<std::int16_t> numbered(std::size_t count, int first = 0) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Going through an unsigned 16-bit value makes long runs wrap: 32767 is followed by
        // -32768, and number 65536 becomes 0 again.
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(first + static_cast<int>(i)));
    }
    return samples;
}

// Feeds `total` numbered samples in blocks as a 48 kHz device would deliver them after conversion.
void standby(LookbackRingBuffer& ring, std::size_t total, std::size_t block = 1365) {
    const auto samples = numbered(total);
    for (std::size_t done = 0; done < total; done += block) {
        // The last block may be short: 4000 samples arrive as 1365, 1365 and 1270. Numbering
        // restarts at 0 on each call.
        ring.write(samples.data() + done, std::min(block, total - done));
    }
}

}  // namespace

TEST(LookbackRingBuffer, CapacityIsDurationTimesRateTruncated) {
    EXPECT_EQ(LookbackRingBuffer().capacity(), 12000u);
    EXPECT_EQ(LookbackRingBuffer(0.75, 16000.0).capacity(), 12000u);
    EXPECT_EQ(LookbackRingBuffer(0.1, 16000.0).capacity(), 1600u);
    EXPECT_EQ(LookbackRingBuffer(0.5, 44100.0).capacity(), 22050u);
    // 0.00001 s at 16000 Hz is 0.16 of a sample, which truncates to zero.
    EXPECT_EQ(LookbackRingBuffer(0.00001, 16000.0).capacity(), 0u);

    // A ring too small to hold anything takes writes without effect.
    LookbackRingBuffer none(-1.0, 16000.0);
    const auto samples = numbered(10);
    none.write(samples.data(), samples.size());
    EXPECT_EQ(none.sampleCount(), 0u);
    EXPECT_TRUE(none.drain().empty());
}

TEST(LookbackRingBuffer, FlushWritesTheLastThreeQuartersOfASecondOldestFirst) {
    struct Case {
        const char* name;
        std::size_t writtenSamples;
        std::size_t flushed;
    };
    const Case cases[] = {
        {"0.25 s of standby", 4000, 4000},
        {"exactly 0.75 s", 12000, 12000},
        {"one sample more than fits", 12001, 12000},
        {"1 s of standby", 16000, 12000},
        {"a long standby, wrapped many times", 16000 * 7 + 123, 12000},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        LookbackRingBuffer ring;
        standby(ring, c.writtenSamples);

        const QString path = dir.filePath(QStringLiteral("lookback.wav"));
        WavFileWriter file;
        // A false result from open or close means success.
        ASSERT_FALSE(file.open(path));
        EXPECT_EQ(ring.flush(file), c.flushed) << c.name;
        // Closed before the samples are read back from disk. The path is shared by all cases, so
        // each open must also replace the previous contents.
        ASSERT_FALSE(file.close());

        const auto all = numbered(c.writtenSamples);
        // With 12001 written and 12000 flushed, sample 0 is dropped and 1 to 12000 are expected.
        const std::vector<std::int16_t> expected(all.end() - static_cast<std::ptrdiff_t>(c.flushed), all.end());
        EXPECT_EQ(AudioTestFiles::samplesAfterHeader(path), expected) << c.name;
        EXPECT_EQ(ring.sampleCount(), 0u) << c.name;
    }
}

TEST(LookbackRingBuffer, OverlongSingleWriteKeepsItsTail) {
    LookbackRingBuffer ring;
    const auto samples = numbered(13000);
    ring.write(samples.data(), samples.size());

    // The head advances by the full 13000 modulo 12000, although the first 1000 samples are not
    // kept.
    EXPECT_EQ(ring.writeHead(), 1000u);
    EXPECT_EQ(ring.sampleCount(), 12000u);
    EXPECT_EQ(ring.drain(), numbered(12000, 1000));
}

TEST(LookbackRingBuffer, EmptyFlushesLeaveTheFileAlone) {
    QTemporaryDir dir;
    WavFileWriter file;
    ASSERT_FALSE(file.open(dir.filePath(QStringLiteral("empty.wav"))));
    LookbackRingBuffer ring;

    EXPECT_EQ(ring.flush(file), 0u) << "never written";

    standby(ring, 500);
    EXPECT_EQ(ring.flush(file), 500u);
    EXPECT_EQ(ring.flush(file), 0u) << "right after a flush";

    standby(ring, 700);
    ring.reset();
    EXPECT_EQ(ring.writeHead(), 0u);
    EXPECT_EQ(ring.flush(file), 0u) << "after a reset";

    ring.write(numbered(1).data(), 0);
    EXPECT_EQ(ring.sampleCount(), 0u) << "a write of nothing";
    EXPECT_EQ(ring.writeHead(), 0u);

    // Only the single non-empty flush reached the file.
    EXPECT_EQ(file.sampleCount(), 500u);
}

TEST(LookbackRingBuffer, WritesAfterAFlushContinueFromTheOldHead) {
    LookbackRingBuffer ring;
    ring.write(numbered(11990).data(), 11990);
    EXPECT_EQ(ring.drain().size(), 11990u);
    // Draining empties the ring but leaves the head in place, unlike reset, which returns it to 0.
    EXPECT_EQ(ring.writeHead(), 11990u);

    // The next samples wrap around the end of the storage.
    const auto next = numbered(50, 20000);
    ring.write(next.data(), next.size());
    // Ten samples fill positions 11990 to 11999 and the other 40 start again at 0.
    EXPECT_EQ(ring.writeHead(), 40u);
    EXPECT_EQ(ring.drain(), next);
}

TEST(LookbackRingBuffer, MatchesAKeepTheLastSamplesModelForAnyBlockSizes) {
    std::mt19937 random(20240611);
    // Includes sizes just below, at and above the capacity, plus one of several capacities.
    const std::size_t blockSizes[] = {1, 170, 185, 512, 1365, 1486, 4096, 11999, 12000, 12001, 30000};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(blockSizes) - 1);
    std::uniform_int_distribution<int> action(0, 9);

    LookbackRingBuffer ring;
    std::deque<std::int16_t> model;
    int next = 0;
    for (int step = 0; step < 400; ++step) {
        const int what = action(random);
        if (what == 0) {
            ring.reset();
            model.clear();
        } else if (what == 1) {
            EXPECT_EQ(ring.drain(), std::vector<std::int16_t>(model.begin(), model.end())) << "step " << step;
            model.clear();
        } else {
            const auto block = numbered(blockSizes[pick(random)], next);
            // Numbering runs on across resets and drains, so leftover samples would not match the
            // model.
            next += static_cast<int>(block.size());
            ring.write(block.data(), block.size());
            model.insert(model.end(), block.begin(), block.end());
            while (model.size() > ring.capacity()) {
                model.pop_front();
            }
        }
        ASSERT_EQ(ring.sampleCount(), model.size()) << "step " << step;
    }
}

// The callback writes while the set-up side drains: every drain must be one unbroken run of the
// stream, never a mix of old and new samples or a torn copy.
TEST(LookbackRingBuffer, DrainsWhileWritingAreUnbrokenRuns) {
    LookbackRingBuffer ring;
    std::atomic<bool> stop{false};
    std::thread callback([&] {
        int next = 0;
        // Relaxed is enough because the flag guards no other data; join does the synchronising.
        while (!stop.load(std::memory_order_relaxed)) {
            const auto block = numbered(170, next);
            next += 170;
            ring.write(block.data(), block.size());
        }
    });

    // Keeps draining until enough drains have overlapped the writer to mean something.
    int drainsWithSamples = 0;
    for (int i = 0; drainsWithSamples < 500; ++i) {
        const auto drained = ring.drain();
        ASSERT_LE(drained.size(), ring.capacity());
        for (std::size_t k = 1; k < drained.size(); ++k) {
            // Compared as unsigned 16-bit values, so the wrap from 65535 to 0 counts as unbroken.
            ASSERT_EQ(static_cast<std::uint16_t>(drained[k]), static_cast<std::uint16_t>(drained[k - 1] + 1))
                << "drain " << i << " broken at " << k;
        }
        // Empty drains prove nothing, so they don't count towards the 500.
        drainsWithSamples += drained.empty() ? 0 : 1;
    }
    stop = true;
    // The thread uses the ring and flag by reference, so it must end before they go out of scope.
    callback.join();
}
