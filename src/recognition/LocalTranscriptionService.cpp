#include "recognition/LocalTranscriptionService.h"

#include "platform/Clock.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"
#include "recognition/AudioSampleReader.h"

#include <QFileInfo>

#include <cmath>

QUELVOX_LOGGING_CATEGORY(lcLocalTranscription, "LocalTranscriptionService")

namespace {

const QString kPromptKey = QStringLiteral("TranscriptionPrompt");
// A recording that is still being closed by the recorder may refuse the first open.
constexpr double kReopenDelaySeconds = 0.05;
// Above this RMS a 50 ms window holds speech.
constexpr float kSpeechRms = 0.005f;

}  // namespace

LocalTranscriptionService::LocalTranscriptionService(QString modelsDirectory, ModelFileLookup lookup, Options options)
    : m_modelsDirectory(std::move(modelsDirectory)), m_lookup(std::move(lookup)), m_options(std::move(options)) {
    if (!m_options.defaults) {
        m_options.defaults = &UserDefaults::standard();
    }
    if (!m_options.clock) {
        m_options.clock = &Clock::system();
    }
    if (!m_options.context.defaults) {
        m_options.context.defaults = m_options.defaults;
    }
}

LocalTranscriptionService::~LocalTranscriptionService() = default;

bool LocalTranscriptionService::isLoaded(const TranscriptionModel& model) const {
    return m_whisperContext && m_loadedModelName == model.name();
}

std::optional<QString> LocalTranscriptionService::modelFilePath(const TranscriptionModel& model) const {
    const std::optional<QString> path = m_lookup ? m_lookup(model.name()) : std::nullopt;
    if (!path || !QFileInfo::exists(*path)) {
        return std::nullopt;
    }
    return path;
}

QCoro::Task<Result<void, TranscriptionError>> LocalTranscriptionService::load(TranscriptionModel model, QString path) {
    if (std::shared_ptr<WhisperContext> previous = m_whisperContext) {
        co_await previous->releaseResources();
    }
    auto context = std::make_shared<WhisperContext>(m_options.context);
    Result<void, TranscriptionError> loaded = co_await context->initializeModel(path);
    // Of two loads that overlap, the one that finishes last stays.
    if (loaded) {
        m_whisperContext = std::move(context);
        m_loadedModelName = model.name();
    } else {
        m_whisperContext.reset();
        m_loadedModelName.reset();
    }
    co_return loaded;
}

QCoro::Task<TranscriptionResult> LocalTranscriptionService::transcribe(QString audioURL, TranscriptionModel model) {
    if (model.provider() != ModelProvider::local) {
        co_return TranscriptionFailure(TranscriptionError::modelLoadFailed);
    }
    qCInfo(lcLocalTranscription).noquote() << "Initiating local transcription for model:" << model.displayName();

    if (isLoaded(model)) {
        qCInfo(lcLocalTranscription).noquote() << "Reusing already loaded model:" << model.name();
    } else {
        const std::optional<QString> path = modelFilePath(model);
        if (!path) {
            qCCritical(lcLocalTranscription).noquote() << "Model file not found for:" << model.name();
            co_return TranscriptionFailure(TranscriptionError::modelLoadFailed);
        }
        qCInfo(lcLocalTranscription).noquote() << "Loading model:" << model.name();
        const Result<void, TranscriptionError> loaded = co_await load(model, *path);
        if (!loaded) {
            qCCritical(lcLocalTranscription).noquote().nospace()
                << "Failed to load model: " << model.name() << " - " << transcriptionErrorDescription(loaded.error());
            co_return TranscriptionFailure(TranscriptionError::modelLoadFailed);
        }
    }
    // This pass keeps its own reference: a swap started meanwhile cannot take the model away mid-decode.
    const std::shared_ptr<WhisperContext> context = m_whisperContext;
    if (!context) {
        qCCritical(lcLocalTranscription).noquote() << "Cannot transcribe: Model could not be loaded";
        co_return TranscriptionFailure(TranscriptionError::modelLoadFailed);
    }

    const QFileInfo audioFile(audioURL);
    if (audioFile.exists() && audioFile.size() > kMaxAudioFileBytes) {
        qCCritical(lcLocalTranscription).noquote()
            << QStringLiteral("Audio file too large (%1 bytes) - refusing to transcribe").arg(audioFile.size());
        co_return TranscriptionFailure(TranscriptionError::audioTooLarge);
    }

    Result<std::vector<float>, TranscriptionError> read = co_await readAudioSamples(audioURL);
    if (!read) {
        co_return TranscriptionFailure(read.error());
    }
    std::vector<float> samples = trimTrailingSilence(std::move(read.value()), AudioSampleReader::kSampleRate);

    // Absent means empty, never "no prompt": the decoder then starts without one either way.
    std::optional<QString> prompt = m_options.defaults->string(kPromptKey);
    co_await context->setPrompt(std::move(prompt));
    if (!co_await context->fullTranscribe(std::move(samples))) {
        qCCritical(lcLocalTranscription).noquote() << "Core transcription engine failed (whisper_full)";
        co_return TranscriptionFailure(TranscriptionError::whisperCoreFailed);
    }
    const QString text = co_await context->getTranscription();
    qCInfo(lcLocalTranscription).noquote() << "Local transcription completed successfully:" << privateText(text);
    co_return text;
}

QCoro::Task<> LocalTranscriptionService::ensureModelLoaded(TranscriptionModel model) {
    // A pre-load of the model already on its way adds nothing but a second copy in memory.
    if (model.provider() != ModelProvider::local || isLoaded(model) || m_preloading.contains(model.name())) {
        co_return;
    }
    const std::optional<QString> path = modelFilePath(model);
    if (!path) {
        co_return;
    }
    qCInfo(lcLocalTranscription).noquote() << "Pre-loading model:" << model.name();
    m_preloading.insert(model.name());
    const Result<void, TranscriptionError> loaded = co_await load(model, *path);
    m_preloading.remove(model.name());
    if (!loaded) {
        qCCritical(lcLocalTranscription).noquote().nospace()
            << "Pre-load failed for " << model.name() << ": " << transcriptionErrorDescription(loaded.error());
    }
}

QCoro::Task<> LocalTranscriptionService::warmUp(TranscriptionModel model) {
    if (model.provider() != ModelProvider::local) {
        co_return;
    }
    co_await ensureModelLoaded(model);
    if (isLoaded(model)) {
        const std::shared_ptr<WhisperContext> context = m_whisperContext;
        co_await context->warmUp();
    }
}

QCoro::Task<Result<std::vector<float>, TranscriptionError>> LocalTranscriptionService::readAudioSamples(
    QString audioURL) {
    Result<std::vector<float>, AudioSampleReader::Failure> read = AudioSampleReader::read(audioURL);
    if (!read && read.error().cannotOpen) {
        // Named, not a temporary of the co_await: GCC 12 destroys those twice.
        Clock::SleepAwaiter pause = m_options.clock->sleep(Clock::seconds(kReopenDelaySeconds));
        co_await pause;
        read = AudioSampleReader::read(audioURL);
    }
    if (!read) {
        qCWarning(lcLocalTranscription).noquote() << "Cannot read the recording:" << read.error().description;
        co_return TranscriptionError::transcriptionFailed;
    }
    co_return std::move(read.value());
}

std::vector<float> LocalTranscriptionService::trimTrailingSilence(std::vector<float> samples, int sampleRate) {
    const auto rate = static_cast<std::int64_t>(sampleRate);
    const std::int64_t window = rate / 20;            // 50 ms
    const std::int64_t floor = rate / 2;              // never cut into the first 0.5 s
    const std::int64_t keptTail = rate * 150 / 1000;  // 150 ms kept after the last speech
    const auto count = static_cast<std::int64_t>(samples.size());
    if (window <= 0 || count <= floor + window) {
        return samples;
    }
    for (std::int64_t start = count - window; start >= floor; start -= window) {
        float sumOfSquares = 0.0f;
        for (std::int64_t i = start; i < start + window; ++i) {
            const float sample = samples[static_cast<std::size_t>(i)];
            sumOfSquares += sample * sample;
        }
        const float rms = std::sqrt(sumOfSquares / static_cast<float>(window));
        if (rms > kSpeechRms) {
            const std::int64_t end = std::min(count, start + window + keptTail);
            if (end < count) {
                qCInfo(lcLocalTranscription).noquote()
                    << QStringLiteral("Trimmed %1ms trailing silence").arg((count - end) * 1000 / rate);
                samples.resize(static_cast<std::size_t>(end));
            }
            return samples;
        }
    }
    return samples;
}
