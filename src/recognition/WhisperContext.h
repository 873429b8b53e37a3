#pragma once

#include "core/TranscriptionError.h"
#include "platform/base/Result.h"
#include "recognition/BundleResources.h"
#include "recognition/WhisperApi.h"

#include <QCoroTask>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class SerialExecutor;
class UserDefaults;

// One loaded whisper.cpp model and, on first need, the Silero voice-activity model: looked for at every
// pass until it is there (it is downloaded with the first whisper model, so it may arrive after this
// model was loaded), and loaded once. Every operation runs on the object's own worker thread, one at a
// time, so a release can never free the model during a pass; callers on the main thread await them and
// resume there.
//
// Samples are 32-bit float, mono, 16 kHz.
class WhisperContext {
public:
    struct Options {
        std::shared_ptr<const WhisperApi> api;  // null: the real library
        // Where the Silero model "ggml-silero-v6.2.0.bin" is looked for; null: the app's resources.
        std::optional<BundleResources> resources;
        int processorCount = 0;            // 0: this machine's
        UserDefaults* defaults = nullptr;  // for "SelectedLanguage"; null: the standard store
    };

    WhisperContext();
    explicit WhisperContext(Options options);
    // Frees both library contexts once the operation in progress, if any, has ended.
    ~WhisperContext();
    WhisperContext(const WhisperContext&) = delete;
    WhisperContext& operator=(const WhisperContext&) = delete;

    // Fails with modelLoadFailed when the library cannot load the file.
    QCoro::Task<Result<void, TranscriptionError>> initializeModel(QString path);
    QCoro::Task<> setPrompt(std::optional<QString> prompt);
    // The silence gate, then one full decoding pass. True on success and when the gate found silence.
    QCoro::Task<bool> fullTranscribe(std::vector<float> samples);
    // The last pass's text: the segments joined as they are; empty after a silent pass or without a model.
    QCoro::Task<QString> getTranscription();
    // One decode of one second of silence, to bring the model's pages and caches in; the seconds it took.
    QCoro::Task<double> warmUp();
    // Frees the model and forgets the prompt; the voice-activity model stays.
    QCoro::Task<> releaseResources();

    // Whether the last full pass stopped at the silence gate.
    QCoro::Task<bool> lastRunWasSilence();

    // Ends the pass in progress at the library's next check and fails every later one, then waits until
    // the worker is idle: for an owner going away while a decode runs. Any thread but the worker's.
    void abortAndWait();

    // The timing of the most recent full decoding pass of the process, one line; "none" before the first.
    // Readable from any thread.
    static QString lastPhasesSummary();

    // min(max(P − 2, 1), 8): two cores stay free for the UI and the recorder.
    static int decoderThreadCount(int processorCount);
    // min(max(P − 2, 1), 4): the Silero model gains nothing from more.
    static int vadThreadCount(int processorCount);

    static constexpr int kSampleRate = 16000;

private:
    struct Core;

    std::unique_ptr<SerialExecutor> m_executor;
    std::shared_ptr<Core> m_core;  // after the executor: dropped first, so its last owner may be a job
    UserDefaults* m_defaults;
};
