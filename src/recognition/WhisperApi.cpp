#include "recognition/WhisperApi.h"

#include "platform/base/Logging.h"

#include <QByteArray>

#include <mutex>

QUELVOX_LOGGING_CATEGORY(lcWhisperLibrary, "WhisperLibrary")

namespace {

// The library writes a line in fragments (a message, then continuations); collect them per thread so a
// log line is never split or interleaved with another thread's.
struct PendingLine {
    ggml_log_level level = GGML_LOG_LEVEL_NONE;
    QByteArray text;
};
thread_local PendingLine t_pending;

void emitLine(ggml_log_level level, const QByteArray& text) {
    const QByteArray line = text.trimmed();
    if (line.isEmpty()) {
        return;
    }
    switch (level) {
    case GGML_LOG_LEVEL_ERROR:
        qCCritical(lcWhisperLibrary).noquote() << line;
        break;
    case GGML_LOG_LEVEL_WARN:
        qCWarning(lcWhisperLibrary).noquote() << line;
        break;
    default:
        qCDebug(lcWhisperLibrary).noquote() << line;
        break;
    }
}

void libraryLog(ggml_log_level level, const char* text, void*) {
    PendingLine& pending = t_pending;
    if (level != GGML_LOG_LEVEL_CONT) {
        if (!pending.text.isEmpty()) {
            emitLine(pending.level, pending.text);
        }
        pending = {level, {}};
    }
    // Debug lines carry token and prompt text: what was dictated must never reach a log.
    if (pending.level == GGML_LOG_LEVEL_DEBUG || pending.level == GGML_LOG_LEVEL_NONE || !text) {
        return;
    }
    pending.text.append(text);
    if (pending.text.endsWith('\n')) {
        emitLine(pending.level, pending.text);
        pending.text.clear();
    }
}

}  // namespace

ggml_log_callback WhisperApi::libraryLogCallback() {
    return libraryLog;
}

void WhisperApi::routeLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { whisper_log_set(libraryLog, nullptr); });
}

std::shared_ptr<const WhisperApi> WhisperApi::library() {
    static const std::shared_ptr<const WhisperApi> api = [] {
        routeLibraryLog();
        auto real = std::make_shared<WhisperApi>();
        real->contextDefaultParams = whisper_context_default_params;
        real->initFromFileWithParams = whisper_init_from_file_with_params;
        real->fullDefaultParams = whisper_full_default_params;
        real->resetTimings = whisper_reset_timings;
        real->full = whisper_full;
        real->fullNSegments = whisper_full_n_segments;
        real->fullGetSegmentText = whisper_full_get_segment_text;
        real->getTimings = [](whisper_context* context) -> std::optional<whisper_timings> {
            std::unique_ptr<whisper_timings> timings(whisper_get_timings(context));
            if (!timings) {
                return std::nullopt;
            }
            return *timings;
        };
        real->free = whisper_free;
        real->vadDefaultContextParams = whisper_vad_default_context_params;
        real->vadInitFromFileWithParams = whisper_vad_init_from_file_with_params;
        real->vadDefaultParams = whisper_vad_default_params;
        real->vadSegmentsFromSamples = whisper_vad_segments_from_samples;
        real->vadSegmentsNSegments = whisper_vad_segments_n_segments;
        real->vadFreeSegments = whisper_vad_free_segments;
        real->vadFree = whisper_vad_free;
        return std::shared_ptr<const WhisperApi>(std::move(real));
    }();
    return api;
}
