#include "audio/CoreAudioRecorder.h"

#include "CountedAllocations.h"
#include "FakeAudioHal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

int allocationsWhileDelivering(FakeAudioHal& hal, std::uint32_t source, const std::vector<float>& block) {
    const CountedAllocations allocations;
    for (int i = 0; i < 20; ++i) {
        hal.deliver(source, block);
    }
    return allocations.count();
}

TEST(CoreAudioRecorderAllocation, TheBlockHandlerAllocatesNothingInStandbyOrWhileRecording) {
    const struct {
        std::uint32_t rate;
        std::uint32_t channels;
    } formats[] = {{48000, 2}, {44100, 1}, {16000, 1}};
    std::uint32_t id = 1;
    for (const auto& format : formats) {
        SCOPED_TRACE(format.rate);
        QTemporaryDir dir;
        FakeAudioHal hal;
        hal.addSource(id, QStringLiteral("source"), QStringLiteral("Source"), false, format.rate, format.channels);
        CoreAudioRecorder engine(hal);
        // Longer than a block, so the delivery also splits it as the server does.
        const std::vector<float> block(std::size_t{format.channels} * 5000, 0.25F);

        ASSERT_TRUE(engine.enterStandby(id).ok());
        EXPECT_EQ(allocationsWhileDelivering(hal, id, block), 0) << "standby";
        ASSERT_TRUE(engine.startRecording(dir.filePath(QStringLiteral("take.wav")), id).ok());
        EXPECT_EQ(allocationsWhileDelivering(hal, id, block), 0) << "recording";
        EXPECT_GT(engine.capturedSampleCount(), 0U);
        engine.stopFully();
        ++id;
    }
}

}  // namespace
