// The live feed between the capture thread and a decoder: every sample once, in order, whatever the block
// sizes and the buffer's wrap; the reader woken by each block and by the end; every way it can end.
#include "platform/audio/LiveAudioFeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using Ending = LiveAudioFeed::Ending;

std::vector<std::int16_t> readAll(LiveAudioFeed::Reader& reader) {
    std::vector<std::int16_t> all;
    std::int16_t block[97];  // a size that divides nothing else here, so reads straddle the wrap
    while (const std::size_t got = reader.read(block, std::size(block))) {
        all.insert(all.end(), block, block + got);
    }
    return all;
}

TEST(LiveAudioFeedTest, AReaderOnAnotherThreadGetsEverySampleInOrderAcrossTheWrap) {
    // A small buffer the writer goes round many times; the writer waits whenever the reader lags, as a
    // capture thread never would, so that this run tests order and wake-ups, not overflow.
    constexpr std::size_t kCapacity = 1000;
    std::vector<std::int16_t> spoken(50'000);
    std::iota(spoken.begin(), spoken.end(), std::int16_t{-20'000});
    auto feed = std::make_shared<LiveAudioFeed>(kCapacity);
    LiveAudioFeed::Reader reader = feed->reader();

    std::vector<std::int16_t> heard;
    std::atomic<std::size_t> heardCount{0};
    std::thread listener([&] {
        std::int16_t block[300];
        for (;;) {
            if (const std::size_t got = reader.read(block, std::size(block))) {
                heard.insert(heard.end(), block, block + got);
                heardCount += got;
                continue;
            }
            if (reader.ending() != Ending::none) {
                const std::vector<std::int16_t> late = readAll(reader);
                heard.insert(heard.end(), late.begin(), late.end());
                return;
            }
            reader.wait();
        }
    });
    const std::size_t blockSizes[] = {1, 160, 441, 999, 7};
    std::size_t offset = 0;
    for (std::size_t i = 0; offset < spoken.size(); ++i) {
        const std::size_t count = std::min(blockSizes[i % std::size(blockSizes)], spoken.size() - offset);
        while (offset - heardCount.load() + count > kCapacity) {
            std::this_thread::yield();
        }
        feed->write(spoken.data() + offset, count);
        offset += count;
    }
    feed->finish();
    listener.join();

    EXPECT_EQ(feed->ending(), Ending::finished);
    EXPECT_EQ(heard, spoken);
}

TEST(LiveAudioFeedTest, ABlockThatDoesNotFitEndsTheFeedInsteadOfWaiting) {
    LiveAudioFeed feed(100);
    LiveAudioFeed::Reader reader = feed.reader();
    const std::vector<std::int16_t> block(60, 7);
    feed.write(block.data(), block.size());
    feed.write(block.data(), block.size());
    EXPECT_EQ(reader.ending(), Ending::overflowed);
    // Nothing is written after the end, and a later finish does not hide why it ended.
    feed.write(block.data(), 10);
    feed.finish();
    EXPECT_EQ(reader.ending(), Ending::overflowed);
    EXPECT_EQ(readAll(reader).size(), 60U);
    reader.wait();  // ended: returns at once
}

TEST(LiveAudioFeedTest, TheFeedEndsAbandonedWhenItsLastWriterLetsGoAndFinishedStaysFinished) {
    auto feed = std::make_shared<LiveAudioFeed>();
    LiveAudioFeed::Reader reader = feed->reader();
    std::thread waiter([&] { reader.wait(); });
    std::shared_ptr<LiveAudioFeed> recorder = feed;  // the recorder's hold on it
    feed.reset();
    EXPECT_EQ(reader.ending(), Ending::none) << "a writer still holds it";
    recorder.reset();
    waiter.join();
    EXPECT_EQ(reader.ending(), Ending::abandoned);

    auto finished = std::make_shared<LiveAudioFeed>();
    LiveAudioFeed::Reader finishedReader = finished->reader();
    finished->finish();
    finished->end(Ending::deviceSwitched);
    finished.reset();
    EXPECT_EQ(finishedReader.ending(), Ending::finished);
}

}  // namespace
