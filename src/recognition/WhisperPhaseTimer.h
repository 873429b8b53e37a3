#pragma once

#include <QString>

#include <whisper.h>
#include <cstdint>

// Marks taken during one full decoding pass, from the library's callbacks, on the monotonic clock in
// nanoseconds. A mark of 0 has not been set.
struct WhisperPhaseTimer {
    std::uint64_t startNs = 0;
    std::uint64_t encoderBeginNs = 0;
    std::uint64_t firstSegmentNs = 0;
    std::uint64_t lastSegmentNs = 0;
    std::uint64_t endNs = 0;
    long segmentCount = 0;

    // The library's own per-run averages in milliseconds; -1 when it has none.
    struct LibraryTimings {
        float encodeMs = -1;
        float decodeMs = -1;
        float batchdMs = -1;
        float promptMs = -1;
    };

    static std::uint64_t now();

    // The callbacks whisper_full calls; `userData` is the run's timer.
    static bool onEncoderBegin(whisper_context*, whisper_state*, void* userData);
    static void onNewSegment(whisper_context*, whisper_state*, int newSegments, void* userData);

    // Seconds from mark a to mark b, or -1 when a is unset or b comes before a.
    static double interval(std::uint64_t a, std::uint64_t b);

    // The one line the slow-run log keeps.
    QString summary(const LibraryTimings& timings, double audioSeconds) const;
    // The full line of the phase log.
    QString logLine(const LibraryTimings& timings, double audioSeconds, int threads) const;
};
