#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// Turns the device's interleaved float blocks, at any rate and channel count, into the recording
// format: 16 kHz mono signed 16-bit. Every block is converted on its own (interpolation restarts at
// position 0, nothing carries over), with linear interpolation between frames and no low-pass
// filter; recognition, the history player and the M4A conversion all expect exactly these samples.
//
// The instance owns the output buffer for the current device, sized when the device format is
// configured; convert() then runs on the real-time thread and allocates nothing. Reconfiguring while
// a block is being converted is the caller's to prevent (the engine stops its stream first).
class SampleConverter {
public:
    static constexpr double kOutputSampleRate = 16000.0;
    // Blocks of more frames than this are skipped by the engine; the buffers are sized for it.
    static constexpr std::uint32_t kMaxFramesPerBlock = 4096;

    // floor(16000 ÷ deviceRate × 4096) + 1 output samples: 1366 at 48 kHz, 1487 at 44.1 kHz,
    // 4097 at 16 kHz, 8193 at 8 kHz. 0 for a rate that is not a positive number.
    static std::uint32_t conversionCapacity(double deviceSampleRate);
    // channels × 4096 interleaved floats: one block as the device delivers it.
    static std::uint32_t renderCapacity(std::uint32_t channels);
    // floor(16000 ÷ deviceRate × frames): what one block yields, never more than its share.
    static std::uint32_t outputCount(double deviceSampleRate, std::uint32_t frames);

    // Converts one block into `output`; returns the number of samples written, 0 when the block
    // yields none, carries no data or does not fit `outputCapacity` (dropped whole, never cut).
    // Real-time safe.
    static std::size_t convert(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
                               double deviceSampleRate, std::int16_t* output, std::size_t outputCapacity) noexcept;

    SampleConverter() = default;

    // Adopts a device format and sizes the buffer for it exactly. Allocates: set-up side only.
    void configure(double deviceSampleRate, std::uint32_t channels);
    // Adopts a device format on a device switch, growing the buffer when the new format needs more
    // and never shrinking it.
    void reconfigure(double deviceSampleRate, std::uint32_t channels);
    // Frees the buffer; convert() then yields nothing until the next configure().
    void clear();

    double deviceSampleRate() const { return m_deviceSampleRate; }
    std::uint32_t channels() const { return m_channels; }
    std::uint32_t capacity() const { return m_capacity; }

    // One block of the configured format; the view stays valid until the next call or
    // reconfiguration. Empty when the block yields nothing or is dropped. Real-time safe.
    std::span<const std::int16_t> convert(const float* interleaved, std::uint32_t frames) noexcept;

private:
    double m_deviceSampleRate = 0.0;
    std::uint32_t m_channels = 0;
    std::uint32_t m_capacity = 0;
    std::unique_ptr<std::int16_t[]> m_buffer;
};
