#pragma once

#include "recognition/LocalTranscriptionService.h"
#include "recognition/TranscriptionService.h"

#include <QString>

#include <functional>
#include <memory>

// The one door from a recording to text: sends each request to the engine the model's provider names,
// making each engine on first use and keeping it for the life of the process. Main thread only.
class TranscriptionServiceRegistry {
public:
    // Makes the system speech engine; the registry calls it at most once.
    using SystemEngineFactory = std::function<std::unique_ptr<TranscriptionService>()>;

    // `modelFiles` finds the file of a local model by name (in the app, among the controller's models).
    TranscriptionServiceRegistry(LocalTranscriptionService::ModelFileLookup modelFiles, QString modelsDirectory,
                                 SystemEngineFactory makeSystemEngine,
                                 LocalTranscriptionService::Options localOptions = {});
    ~TranscriptionServiceRegistry();

    LocalTranscriptionService& localTranscriptionService();
    // The injected system engine; null when the registry was given no way to make one.
    TranscriptionService* nativeAppleTranscriptionService();
    TranscriptionService* service(ModelProvider provider);

    // Whether an engine has been made yet.
    bool hasLocalTranscriptionService() const { return m_local != nullptr; }
    bool hasNativeAppleTranscriptionService() const { return m_systemEngine != nullptr; }

    // Pre-loads a local model, or has the system engine load its recogniser (which, unlike the platform
    // service the design assumed, costs a load); never fails.
    QCoro::Task<> prepareForTranscription(TranscriptionModel model);
    // The model's engine's feed for a recording about to start into `audioURL` (see
    // TranscriptionService::startLiveTranscription); null when the engine decodes the file only.
    std::shared_ptr<LiveAudioFeed> startLiveTranscription(const QString& audioURL, const TranscriptionModel& model);
    // The engine's text or error, passed on unchanged: no retry, no fallback, no mapping.
    QCoro::Task<TranscriptionResult> transcribe(QString audioURL, TranscriptionModel model);

    const QString& modelsDirectory() const { return m_modelsDirectory; }

private:
    LocalTranscriptionService::ModelFileLookup m_modelFiles;
    const QString m_modelsDirectory;
    SystemEngineFactory m_makeSystemEngine;
    LocalTranscriptionService::Options m_localOptions;
    std::unique_ptr<LocalTranscriptionService> m_local;
    std::unique_ptr<TranscriptionService> m_systemEngine;
};
