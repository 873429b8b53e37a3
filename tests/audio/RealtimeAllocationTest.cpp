#include "audio/AudioLevels.h"
#include "audio/LookbackRingBuffer.h"
#include "audio/SampleConverter.h"
#include "audio/WavFileWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

// Counts heap allocations made on this thread while counting is on, to hold the capture callback's
// work to "allocates nothing".
namespace {
thread_local bool t_counting = false;
thread_local int t_allocations = 0;

class CountAllocations {
public:
    CountAllocations() {
        t_allocations = 0;
        t_counting = true;
    }
    ~CountAllocations() { t_counting = false; }
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    int count() const { return t_allocations; }
};
}  // namespace

void* operator new(std::size_t size) {
    if (t_counting) {
        ++t_allocations;
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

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

        const CountAllocations allocations;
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
