#pragma once

#include "recognition/TranscriptionService.h"
#include "recognition/WhisperContext.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class Clock;
class UserDefaults;

// The whisper.cpp engine. It keeps at most one model loaded, swapping it when another is asked for, and
// finds model files through the lookup it is given (in the app, the controller's list of available
// models). Lives on the main thread.
class LocalTranscriptionService : public TranscriptionService {
public:
    struct Options {
        WhisperContext::Options context;   // for every context this service makes
        UserDefaults* defaults = nullptr;  // for "TranscriptionPrompt"; null: the standard store
        Clock* clock = nullptr;            // for the pause before reopening a recording; null: the system clock
    };

    // The path of the model file of that name, when there is one.
    using ModelFileLookup = std::function<std::optional<QString>(const QString& modelName)>;

    LocalTranscriptionService(QString modelsDirectory, ModelFileLookup lookup, Options options);
    // Aborts the decodes still running on its models and waits for them: a pass that resumes later finds
    // its context failed, and nothing of this service's runs on a worker thread after it is gone.
    ~LocalTranscriptionService() override;

    // The recording's text; errors: modelLoadFailed (not a local model, no file, load failed), audioTooLarge,
    // transcriptionFailed (unreadable recording), whisperCoreFailed.
    QCoro::Task<TranscriptionResult> transcribe(QString audioURL, TranscriptionModel model) override;
    // Loads a local model ahead of need, or waits for a load of it already under way; failures are logged,
    // never reported.
    QCoro::Task<> ensureModelLoaded(TranscriptionModel model);
    // Loads the model, then runs one warm-up decode on it.
    QCoro::Task<> warmUp(TranscriptionModel model);

    // Whether the silence gate stopped the latest pass, when that pass read `audioURL`: such a recording
    // held no speech, whatever its level. False for any other file.
    bool silenceGateStopped(const QString& audioURL) const {
        return m_lastPass && m_lastPass->audioURL == audioURL && m_lastPass->stoppedAtGate;
    }

    // The name of the loaded model: tells a cold start from a warm one.
    const std::optional<QString>& loadedModelName() const { return m_loadedModelName; }
    const QString& modelsDirectory() const { return m_modelsDirectory; }

    // Cuts the silent tail after the last 50 ms window with speech, keeping 150 ms after it. Recordings up to
    // 0.55 s, and recordings quiet all through their tail, come back whole.
    static std::vector<float> trimTrailingSilence(std::vector<float> samples, int sampleRate);

    // 625 s of the 16 kHz 16-bit mono recording format: longer recordings are refused.
    static constexpr qint64 kMaxAudioFileBytes = 20'000'000;

private:
    class PendingLoad;
    using LoadResult = Result<std::shared_ptr<WhisperContext>, TranscriptionError>;

    bool isLoaded(const TranscriptionModel& model) const;
    std::optional<QString> modelFilePath(const TranscriptionModel& model) const;
    // The loaded context of the model: the one in memory, the result of a load of it under way, or a load
    // of its own when neither exists or the load under way failed.
    QCoro::Task<LoadResult> acquire(TranscriptionModel model);
    QCoro::Task<LoadResult> load(TranscriptionModel model, QString path);
    QCoro::Task<Result<std::vector<float>, TranscriptionError>> readAudioSamples(QString audioURL);

    const QString m_modelsDirectory;
    ModelFileLookup m_lookup;
    Options m_options;
    std::shared_ptr<WhisperContext> m_whisperContext;
    std::optional<QString> m_loadedModelName;
    struct LastPass {
        QString audioURL;
        bool stoppedAtGate = false;
    };
    std::optional<LastPass> m_lastPass;
    // Loads under way by model name: whoever needs the same model waits for them instead of loading a
    // second copy.
    QHash<QString, std::shared_ptr<PendingLoad>> m_pendingLoads;
    // Every context this service made that may still be in use: a pass keeps its own reference, so a
    // context swapped out or dropped here can still be decoding when the service goes away.
    std::vector<std::weak_ptr<WhisperContext>> m_contexts;
    // Expires with the service: a coroutine of it that resumes after the service is gone (its worker's
    // answer arrives through the event loop) checks it before touching any member.
    std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
};
