#pragma once

#include "recognition/WhisperApi.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The real whisper.cpp behind the seam, with every call the context makes written down: the parameters it
// passes and the order of the calls. The library still does all the work, on one thread: ggml's worker
// threads spin at every step, and on a loaded test machine that turns a one-second pass into a minute.
class RecordingWhisperApi {
public:
    struct FullCall {
        whisper_full_params params;
        std::vector<float> samples;
        std::optional<std::string> language;  // copied: the pointers die with the call
        std::optional<std::string> initialPrompt;
    };

    RecordingWhisperApi();

    std::shared_ptr<const WhisperApi> api() const { return m_api; }

    // From now on every whisper_full fails as a pass whose encoder was aborted does, without the seconds
    // the encoder takes (whisper asks its abort callback only once the encoder has run): the parameters
    // are still recorded exactly as passed.
    void abortPasses(bool abort);
    // Ends each pass before its encoder runs, as an empty success: for tests of what a pass is given.
    void skipEncoding(bool skip);

    std::vector<std::string> calls() const;
    std::vector<FullCall> fullCalls() const;
    std::vector<whisper_context_params> contextParams() const;
    std::vector<whisper_vad_context_params> vadContextParams() const;
    int count(const std::string& call) const;

private:
    struct Log {
        mutable std::mutex mutex;
        bool abortPasses = false;
        bool skipEncoding = false;
        std::vector<std::string> calls;
        std::vector<FullCall> fullCalls;
        std::vector<whisper_context_params> contextParams;
        std::vector<whisper_vad_context_params> vadContextParams;
    };
    std::shared_ptr<Log> m_log;
    std::shared_ptr<const WhisperApi> m_api;
};
