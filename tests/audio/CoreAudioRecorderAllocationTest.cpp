#include "audio/CoreAudioRecorder.h"

#include "FakeAudioHal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// Counts heap allocations made on this thread while counting is on: the engine's block handler, as the
// sound server's thread runs it, must allocate nothing in standby and while recording. Counted at malloc
// itself, which both operator new and Qt's containers use.
namespace {
thread_local bool t_counting = false;
thread_local int t_allocations = 0;
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);

void* malloc(std::size_t size) {
    if (t_counting) {
        ++t_allocations;
    }
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    if (t_counting) {
        ++t_allocations;
    }
    return __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) {
    if (t_counting) {
        ++t_allocations;
    }
    return __libc_realloc(memory, size);
}
}

namespace {

int allocationsWhileDelivering(FakeAudioHal& hal, std::uint32_t source, const std::vector<float>& block) {
    t_allocations = 0;
    t_counting = true;
    for (int i = 0; i < 20; ++i) {
        hal.deliver(source, block);
    }
    t_counting = false;
    return t_allocations;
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
