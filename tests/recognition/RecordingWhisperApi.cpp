#include "RecordingWhisperApi.h"

#include <algorithm>

RecordingWhisperApi::RecordingWhisperApi() : m_log(std::make_shared<Log>()) {
    const std::shared_ptr<const WhisperApi> real = WhisperApi::library();
    auto api = std::make_shared<WhisperApi>(*real);
    const std::shared_ptr<Log> log = m_log;
    auto note = [log](const char* call) {
        std::lock_guard lock(log->mutex);
        log->calls.emplace_back(call);
    };

    api->initFromFileWithParams = [real, log, note](const char* path, whisper_context_params params) {
        note("init");
        {
            std::lock_guard lock(log->mutex);
            log->contextParams.push_back(params);
        }
        return real->initFromFileWithParams(path, params);
    };
    api->resetTimings = [real, note](whisper_context* context) {
        note("resetTimings");
        real->resetTimings(context);
    };
    api->full = [real, log, note](whisper_context* context, whisper_full_params params, const float* samples,
                                  int count) {
        note("full");
        FullCall call{params, std::vector<float>(samples, samples + count), std::nullopt, std::nullopt};
        if (params.language) {
            call.language = params.language;
        }
        if (params.initial_prompt) {
            call.initialPrompt = params.initial_prompt;
        }
        bool abort = false;
        bool skip = false;
        {
            std::lock_guard lock(log->mutex);
            log->fullCalls.push_back(std::move(call));
            abort = log->abortPasses;
            skip = log->skipEncoding;
        }
        if (abort || skip) {
            // The pass runs up to its encoder and stops there. A language left to detection would run the
            // encoder before that point, so the library is told one (the call above keeps what was passed).
            params.encoder_begin_callback = [](whisper_context*, whisper_state*, void*) { return false; };
            params.language = "en";
            params.detect_language = false;
        }
        params.n_threads = 1;
        const int result = real->full(context, params, samples, count);
        // What whisper_full returns when its encoder was aborted or failed.
        constexpr int kEncodeFailed = -6;
        return abort ? kEncodeFailed : result;
    };
    api->getTimings = [real, note](whisper_context* context) {
        note("getTimings");
        return real->getTimings(context);
    };
    api->free = [real, note](whisper_context* context) {
        note("free");
        real->free(context);
    };
    api->vadInitFromFileWithParams = [real, log, note](const char* path, whisper_vad_context_params params) {
        note("vadInit");
        {
            std::lock_guard lock(log->mutex);
            log->vadContextParams.push_back(params);
        }
        params.n_threads = 1;
        return real->vadInitFromFileWithParams(path, params);
    };
    api->vadSegmentsFromSamples = [real, note](whisper_vad_context* context, whisper_vad_params params,
                                               const float* samples, int count) {
        note("vadSegments");
        return real->vadSegmentsFromSamples(context, params, samples, count);
    };
    api->vadFree = [real, note](whisper_vad_context* context) {
        note("vadFree");
        real->vadFree(context);
    };
    m_api = api;
}

void RecordingWhisperApi::skipEncoding(bool skip) {
    std::lock_guard lock(m_log->mutex);
    m_log->skipEncoding = skip;
}

void RecordingWhisperApi::abortPasses(bool abort) {
    std::lock_guard lock(m_log->mutex);
    m_log->abortPasses = abort;
}

std::vector<std::string> RecordingWhisperApi::calls() const {
    std::lock_guard lock(m_log->mutex);
    return m_log->calls;
}

std::vector<RecordingWhisperApi::FullCall> RecordingWhisperApi::fullCalls() const {
    std::lock_guard lock(m_log->mutex);
    return m_log->fullCalls;
}

std::vector<whisper_context_params> RecordingWhisperApi::contextParams() const {
    std::lock_guard lock(m_log->mutex);
    return m_log->contextParams;
}

std::vector<whisper_vad_context_params> RecordingWhisperApi::vadContextParams() const {
    std::lock_guard lock(m_log->mutex);
    return m_log->vadContextParams;
}

int RecordingWhisperApi::count(const std::string& call) const {
    std::lock_guard lock(m_log->mutex);
    return static_cast<int>(std::count(m_log->calls.begin(), m_log->calls.end(), call));
}
