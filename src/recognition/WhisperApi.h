#pragma once

#include <whisper.h>

#include <functional>
#include <memory>
#include <optional>

// The whisper.cpp calls WhisperContext makes, one member per library function. Production code uses
// library(); a test copies it and wraps a member to see exactly what the context passes, while the real
// library still does the work.
struct WhisperApi {
    std::function<whisper_context_params()> contextDefaultParams;
    std::function<whisper_context*(const char* path, whisper_context_params)> initFromFileWithParams;
    std::function<whisper_full_params(whisper_sampling_strategy)> fullDefaultParams;
    std::function<void(whisper_context*)> resetTimings;
    std::function<int(whisper_context*, whisper_full_params, const float* samples, int count)> full;
    std::function<int(whisper_context*)> fullNSegments;
    std::function<const char*(whisper_context*, int segment)> fullGetSegmentText;
    // The library hands out a heap copy; this member returns it by value and frees it.
    std::function<std::optional<whisper_timings>(whisper_context*)> getTimings;
    std::function<void(whisper_context*)> free;
    std::function<whisper_vad_context_params()> vadDefaultContextParams;
    std::function<whisper_vad_context*(const char* path, whisper_vad_context_params)> vadInitFromFileWithParams;
    std::function<whisper_vad_params()> vadDefaultParams;
    std::function<whisper_vad_segments*(whisper_vad_context*, whisper_vad_params, const float* samples, int count)>
        vadSegmentsFromSamples;
    std::function<int(whisper_vad_segments*)> vadSegmentsNSegments;
    std::function<void(whisper_vad_segments*)> vadFreeSegments;
    std::function<void(whisper_vad_context*)> vadFree;

    // The real library. The first call also routes whisper.cpp's and ggml's log into ours.
    static std::shared_ptr<const WhisperApi> library();

    // whisper.cpp logs every decoded token and the prompt at debug level: those lines are dropped, the rest
    // go to the "WhisperLibrary" category. Idempotent.
    static void routeLibraryLog();
    // The callback routeLibraryLog() installs.
    static ggml_log_callback libraryLogCallback();
};
