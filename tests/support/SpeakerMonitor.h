#pragma once

#include "platform/audio/AudioHal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

// Real playback through the test session's PulseAudio: the default sink is the null sink "spk", and what it
// plays comes back on its monitor "spk.monitor", recorded here in 10 ms blocks. Tests that play take the
// default-sink lock, so nothing else sounds on it meanwhile.
// The speaker's output as the monitor delivers it: the loudness of each block, in order.
class SpeakerMonitor {
public:
    // Well under the bundled cues' −6 dBFS peak, well over anything but silence.
    static constexpr float kAudible = 0.05F;
    static constexpr float kSilent = 1e-4F;
    // Only a bound for a wait that normally ends in milliseconds; nothing is timed against it.
    static constexpr int kPatienceMs = 10000;

    SpeakerMonitor() {
        m_hal = AudioHal::create();
        AudioRecordStreamHandlers handlers;
        handlers.onBlock = [this](const AudioBlock& block) {
            float peak = 0.0F;
            for (std::uint32_t i = 0; i < block.frames * block.channels; ++i) {
                peak = std::max(peak, std::abs(block.samples[i]));
            }
            std::lock_guard lock(m_mutex);
            m_blocks.push_back({peak, block.frames});
        };
        auto opened = m_hal->openRecordStream(QStringLiteral("spk.monitor"), std::move(handlers));
        if (opened) {
            m_stream = std::move(opened.value());
            m_started = m_stream->start().ok();
            m_rate = m_stream->sampleRate();
        }
    }

    // The stream goes first: its thread still delivers blocks into what the members below hold.
    ~SpeakerMonitor() {
        m_stream.reset();
        m_hal.reset();
    }
    SpeakerMonitor(const SpeakerMonitor&) = delete;
    SpeakerMonitor& operator=(const SpeakerMonitor&) = delete;

    bool isRecording() const { return m_started; }

    // Marks the present: later questions are about what arrives after it.
    std::size_t mark() {
        std::lock_guard lock(m_mutex);
        return m_blocks.size();
    }
    // Waits until the blocks since `from` satisfy `done`; false if that took unreasonably long.
    bool waitFor(std::size_t from, const std::function<bool(const std::vector<float>& peaks, double seconds)>& done) {
        const QDeadlineTimer patience(kPatienceMs);
        while (!patience.hasExpired()) {
            {
                std::lock_guard lock(m_mutex);
                std::vector<float> peaks;
                std::uint64_t frames = 0;
                for (std::size_t i = from; i < m_blocks.size(); ++i) {
                    peaks.push_back(m_blocks[i].peak);
                    frames += m_blocks[i].frames;
                }
                if (done(peaks, static_cast<double>(frames) / m_rate)) {
                    return true;
                }
            }
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return false;
    }
    bool waitForAudible(std::size_t from) {
        return waitFor(from, [](const std::vector<float>& peaks, double) {
            return std::any_of(peaks.begin(), peaks.end(), [](float peak) { return peak > kAudible; });
        });
    }
    // Waits until the speaker has been quiet for `seconds` of monitor time in a row: a sound that has
    // been sent to the server in full may still be on its way through the sink and its monitor.
    bool waitForQuiet(double seconds) {
        return waitFor(mark(), [&](const std::vector<float>& peaks, double recorded) {
            std::size_t quietBlocks = 0;
            for (auto peak = peaks.rbegin(); peak != peaks.rend() && *peak < kSilent; ++peak) {
                ++quietBlocks;
            }
            return !peaks.empty() && recorded * static_cast<double>(quietBlocks) / static_cast<double>(peaks.size()) >= seconds;
        });
    }
    // The loudest block among those that arrive over the next `seconds` of monitor time.
    float loudestOver(double seconds) { return loudestOver(mark(), seconds); }
    // The loudest block over `seconds` of monitor time that begin `skipped` seconds after `from`,
    // however late the test asks: a test thread held up on a loaded machine must not measure a later
    // stretch of the sound than the one it means.
    // Not a number, which no comparison passes, when the monitor hears too little: a stretch it never
    // recorded is not a silent one.
    float loudestOver(std::size_t from, double seconds, double skipped = 0.0) {
        float loudest = std::numeric_limits<float>::quiet_NaN();
        const bool heard = waitFor(from, [&](const std::vector<float>& peaks, double recorded) {
            if (peaks.empty() || recorded < skipped + seconds) {
                return false;
            }
            // The monitor's blocks are equally long.
            const double blockSeconds = recorded / static_cast<double>(peaks.size());
            const auto first = std::min(peaks.size(), static_cast<std::size_t>(std::floor(skipped / blockSeconds)));
            const auto last =
                std::min(peaks.size(), static_cast<std::size_t>(std::ceil((skipped + seconds) / blockSeconds)));
            loudest = first >= last ? 0.0F
                                    : *std::max_element(peaks.begin() + static_cast<long>(first),
                                                        peaks.begin() + static_cast<long>(last));
            return true;
        });
        if (!heard) {
            ADD_FAILURE() << "the speaker's monitor did not record " << skipped + seconds << " s";
        }
        return loudest;
    }

private:
    struct Block {
        float peak;
        std::uint32_t frames;
    };

    std::unique_ptr<AudioHal> m_hal;
    std::unique_ptr<AudioRecordStream> m_stream;
    bool m_started = false;
    double m_rate = 44100.0;
    std::mutex m_mutex;
    std::vector<Block> m_blocks;
};
