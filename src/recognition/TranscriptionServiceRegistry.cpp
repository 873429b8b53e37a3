#include "recognition/TranscriptionServiceRegistry.h"

#include "platform/base/Logging.h"

QUELVOX_LOGGING_CATEGORY(lcServiceRegistry, "TranscriptionServiceRegistry")

TranscriptionServiceRegistry::TranscriptionServiceRegistry(LocalTranscriptionService::ModelFileLookup modelFiles,
                                                           QString modelsDirectory,
                                                           SystemEngineFactory makeSystemEngine,
                                                           LocalTranscriptionService::Options localOptions)
    : m_modelFiles(std::move(modelFiles)),
      m_modelsDirectory(std::move(modelsDirectory)),
      m_makeSystemEngine(std::move(makeSystemEngine)),
      m_localOptions(std::move(localOptions)) {}

TranscriptionServiceRegistry::~TranscriptionServiceRegistry() = default;

LocalTranscriptionService& TranscriptionServiceRegistry::localTranscriptionService() {
    if (!m_local) {
        m_local = std::make_unique<LocalTranscriptionService>(m_modelsDirectory, m_modelFiles, m_localOptions);
    }
    return *m_local;
}

TranscriptionService* TranscriptionServiceRegistry::nativeAppleTranscriptionService() {
    if (!m_systemEngine && m_makeSystemEngine) {
        m_systemEngine = m_makeSystemEngine();
        m_makeSystemEngine = nullptr;
    }
    return m_systemEngine.get();
}

TranscriptionService* TranscriptionServiceRegistry::service(ModelProvider provider) {
    if (provider == ModelProvider::nativeApple) {
        return nativeAppleTranscriptionService();
    }
    return &localTranscriptionService();
}

QCoro::Task<> TranscriptionServiceRegistry::prepareForTranscription(TranscriptionModel model) {
    if (model.provider() == ModelProvider::local) {
        co_await localTranscriptionService().ensureModelLoaded(model);
    } else if (TranscriptionService* engine = nativeAppleTranscriptionService()) {
        engine->prepare(model);
    }
}

std::shared_ptr<LiveAudioFeed> TranscriptionServiceRegistry::startLiveTranscription(const QString& audioURL,
                                                                                    const TranscriptionModel& model) {
    TranscriptionService* engine = service(model.provider());
    return engine ? engine->startLiveTranscription(audioURL, model) : nullptr;
}

QCoro::Task<TranscriptionResult> TranscriptionServiceRegistry::transcribe(QString audioURL, TranscriptionModel model) {
    const bool systemEngine = model.provider() == ModelProvider::nativeApple;
    TranscriptionService* engine = service(model.provider());
    qCDebug(lcServiceRegistry).noquote() << QStringLiteral("Transcribing with %1 using %2")
                                                .arg(model.displayName(),
                                                     systemEngine ? QStringLiteral("NativeAppleTranscriptionService")
                                                                  : QStringLiteral("LocalTranscriptionService"));
    if (!engine) {
        qCCritical(lcServiceRegistry).noquote() << "No system speech engine was provided";
        co_return TranscriptionFailure(TranscriptionError::modelLoadFailed);
    }
    co_return co_await engine->transcribe(audioURL, model);
}
