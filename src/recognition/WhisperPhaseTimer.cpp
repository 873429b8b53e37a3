/*
 * Collects time marks while whisper_full runs and turns them into log text. The two callbacks fill
 * in the encoder and segment marks, while startNs and endNs are only read here and must be set
 * around the pass. The fields are plain integers without locking, so format the lines after the
 * pass has ended.
 */
#include "recognition/WhisperPhaseTimer.h"

#include <chrono>

std::uint64_t WhisperPhaseTimer::now() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Keeps the first call only, as long audio is encoded in several windows. Returning true lets the
// library go on; false would stop the pass.
bool WhisperPhaseTimer::onEncoderBegin(whisper_context*, whisper_state*, void* userData) {
    auto* timer = static_cast<WhisperPhaseTimer*>(userData);
    if (timer->encoderBeginNs == 0) {
        timer->encoderBeginNs = now();
    }
    return true;
}

void WhisperPhaseTimer::onNewSegment(whisper_context*, whisper_state*, int, void* userData) {
    auto* timer = static_cast<WhisperPhaseTimer*>(userData);
    // Read once, so a single delivery gives equal first and last marks.
    const std::uint64_t at = now();
    if (timer->firstSegmentNs == 0) {
        timer->firstSegmentNs = at;
    }
    timer->lastSegmentNs = at;
    // One per call, however many segments the call reports: it counts the library's deliveries.
    ++timer->segmentCount;
}

// An unset b is 0 and so falls under b < a; the test also prevents the unsigned subtraction from
// wrapping. Marks of 2000000000 and 3500000000 give 1.5.
double WhisperPhaseTimer::interval(std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b < a) {
        return -1;
    }
    return static_cast<double>(b - a) / 1e9;
}

// A pass without segments shows encoder_to_first_segment=-1.000s.
QString WhisperPhaseTimer::summary(const LibraryTimings& timings, double audioSeconds) const {
    return QString::asprintf(
        "total=%.3fs before_encoder=%.3fs encoder_to_first_segment=%.3fs encode_ms=%.1f audio=%.2fs",
        interval(startNs, endNs), interval(startNs, encoderBeginNs), interval(encoderBeginNs, firstSegmentNs),
        static_cast<double>(timings.encodeMs), audioSeconds);
}

QString WhisperPhaseTimer::logLine(const LibraryTimings& timings, double audioSeconds, int threads) const {
    return QString::asprintf(
        "whisper_full phases: total=%.3fs before_encoder=%.3fs encoder_to_first_segment=%.3fs "
        "after_last_segment=%.3fs segments=%ld whisper_encode_ms=%.1f whisper_decode_ms_per_token=%.2f "
        "whisper_batchd_ms=%.2f whisper_prompt_ms=%.2f audio=%.2fs threads=%d",
        interval(startNs, endNs), interval(startNs, encoderBeginNs), interval(encoderBeginNs, firstSegmentNs),
        interval(lastSegmentNs, endNs), segmentCount, static_cast<double>(timings.encodeMs),
        static_cast<double>(timings.decodeMs), static_cast<double>(timings.batchdMs),
        static_cast<double>(timings.promptMs), audioSeconds, threads);
}
