/*
 * Runs a transcription as a chain of coroutines: get the model's context, read the recording, trim
 * its silent end, set the prompt, decode, fetch the text. Passes, pre-loads and warm-ups share one
 * current context and a table of loads under way, so requests for the same model meet at a single
 * load. Other calls can run at each co_await, and the service itself may be gone afterwards. Hence
 * the pattern throughout: copy m_lifetime into a weak pointer first, test it after the await, and
 * keep a context in a local shared pointer while using it.
 */
#include "recognition/LocalTranscriptionService.h"

#include "core/SettingsKeys.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "recognition/AudioSampleReader.h"
#include "recognition/SpeechEnergy.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cmath>
#include <coroutine>
#include <utility>

QUELVOX_LOGGING_CATEGORY(lcLocalTranscription, "LocalTranscriptionService")

namespace {

const QString kPromptKey = QStringLiteral("TranscriptionPrompt");
// A recording that is still being closed by the recorder may refuse the first open.
constexpr double kReopenDelaySeconds = 0.05;

}  // namespace

LocalTranscriptionService::LocalTranscriptionService(QString modelsDirectory, ModelFileLookup lookup, Options options)
    : m_modelsDirectory(std::move(modelsDirectory)), m_lookup(std::move(lookup)), m_options(std::move(options)) {
    // The store is settled before the context options, which inherit it further down; the other
    // way round they could inherit null.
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

LocalTranscriptionService::~LocalTranscriptionService() {
    // The list holds weak pointers, so contexts already destroyed are skipped, and those that a
    // suspended pass still owns are reached even after a swap.
    for (const std::weak_ptr<WhisperContext>& made : m_contexts) {
        if (const std::shared_ptr<WhisperContext> context = made.lock()) {
            context->abortAndWait();
        }
    }
}

bool LocalTranscriptionService::isLoaded(const TranscriptionModel& model) const {
    // Both parts are needed: during a swap the context is already null, and otherwise the name
    // tells which model it holds.
    return m_whisperContext && m_loadedModelName == model.name();
}

std::optional<QString> LocalTranscriptionService::modelFilePath(const TranscriptionModel& model) const {
    const std::optional<QString> path = m_lookup ? m_lookup(model.name()) : std::nullopt;
    // The lookup may return a path whose file is no longer there; that counts as having no model.
    if (!path || !QFileInfo::exists(*path)) {
        return std::nullopt;
    }
    return path;
}

// One load under way, for those who wait on it. Waiters resume on the main thread, inside the loader's
// finish(), in the order they came.
class LocalTranscriptionService::PendingLoad {
public:
    struct Awaiter {
        PendingLoad& load;
        // Awaiting a load that has already finished goes straight on; suspending then would leave
        // the waiter in a list that nobody resumes.
        bool await_ready() const noexcept { return load.m_finished; }
        void await_suspend(std::coroutine_handle<> waiter) { load.m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    Awaiter operator co_await() { return Awaiter{*this}; }

    // The loaded context; null when the load failed or never ended.
    const std::shared_ptr<WhisperContext>& context() const { return m_context; }

    // Works once: the first call fixes the outcome and later ones return at once, which lets
    // Settle call it again from its destructor. The flag and the context are set before anyone is
    // resumed, because waiters read context() as soon as they run. The list is moved into a local
    // so that the loop uses no member while resumed code is running.
    void finish(std::shared_ptr<WhisperContext> context) {
        if (m_finished) {
            return;
        }
        m_finished = true;
        m_context = std::move(context);
        const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
        for (const std::coroutine_handle<> waiter : waiters) {
            waiter.resume();
        }
    }

private:
    bool m_finished = false;
    std::shared_ptr<WhisperContext> m_context;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// The model and path are taken by value: the coroutine goes on after its caller's statement may
// have ended, so references could dangle.
QCoro::Task<LocalTranscriptionService::LoadResult> LocalTranscriptionService::load(TranscriptionModel model,
                                                                                   QString path) {
    const QString name = model.name();
    const std::weak_ptr<const bool> alive = m_lifetime;
    const auto pending = std::make_shared<PendingLoad>();
    // A QCoro task runs at once up to its first suspension, so the entry is in the table before
    // other code on this thread can ask for the same model.
    m_pendingLoads.insert(name, pending);
    // Whatever way this load ends, even by an exception out of an await, its waiters are let go: without a
    // context they load by themselves.
    struct Settle {
        LocalTranscriptionService* service;
        std::weak_ptr<const bool> alive;
        QString name;
        std::shared_ptr<PendingLoad> pending;
        void operator()(std::shared_ptr<WhisperContext> context) const {
            // The entry is removed only if it is still this load's own, so a newer attempt under
            // the same name stays. It goes before the waiters are resumed, so that whatever they
            // find in the table is a later attempt and not this finished one. With the service
            // gone, the table is left alone but the waiters are still let go.
            if (!alive.expired() && service->m_pendingLoads.value(name) == pending) {
                service->m_pendingLoads.remove(name);
            }
            pending->finish(std::move(context));
        }
        // Covers the exits that do not settle explicitly. After an explicit call it changes
        // nothing: the entry is no longer this load's and finish() ignores a second call.
        ~Settle() { (*this)(nullptr); }
    } settle{this, alive, name, pending};

    if (std::shared_ptr<WhisperContext> previous = std::exchange(m_whisperContext, nullptr)) {
        // Forgotten before it is released: a pass that starts meanwhile must not take the model going away.
        m_loadedModelName.reset();
        co_await previous->releaseResources();
        if (alive.expired()) {
            co_return TranscriptionError::modelLoadFailed;
        }
    }
    QElapsedTimer took;
    took.start();
    auto context = std::make_shared<WhisperContext>(m_options.context);
    // Dropping expired entries at each load keeps the list from growing with every swap. The new
    // context is added before its model is initialised, so the destructor can reach it even in the
    // middle of loading.
    std::erase_if(m_contexts, [](const std::weak_ptr<WhisperContext>& made) { return made.expired(); });
    m_contexts.push_back(context);
    const Result<void, TranscriptionError> loaded = co_await context->initializeModel(path);
    if (alive.expired()) {
        co_return TranscriptionError::modelLoadFailed;
    }
    if (!loaded) {
        settle(nullptr);
        co_return loaded.error();
    }
    qCInfo(lcLocalTranscription).noquote() << "Model loaded:" << name << "in" << took.elapsed() << "ms";
    // Of two loads of different models that overlap, the one that finishes last stays.
    m_whisperContext = context;
    // Set together with the context and before settle(): waiters resume inside that call and may
    // ask isLoaded() straight away.
    m_loadedModelName = name;
    settle(context);
    // Returns the local pointer and not the member, since a waiter resumed by settle() may already
    // have begun a swap.
    co_return context;
}

// Tries memory first, then a load under way, then a load of its own. Say A is loading and B and C
// wait. If A fails, B resumes first, finds no entry in the table and starts a load; C resumes
// next, finds B's entry and waits for that. Should B's load fail too, C gives up with
// modelLoadFailed instead of making a third attempt.
QCoro::Task<LocalTranscriptionService::LoadResult> LocalTranscriptionService::acquire(TranscriptionModel model) {
    if (isLoaded(model)) {
        qCInfo(lcLocalTranscription).noquote() << "Reusing already loaded model:" << model.name();
        co_return m_whisperContext;
    }
    // The copied shared pointer keeps the PendingLoad alive after the loader has taken it out of
    // the table; its result is read after that.
    if (std::shared_ptr<PendingLoad> underWay = m_pendingLoads.value(model.name())) {
        qCInfo(lcLocalTranscription).noquote() << "Waiting for the load of model under way:" << model.name();
        const std::weak_ptr<const bool> alive = m_lifetime;
        co_await *underWay;
        if (alive.expired()) {
            co_return TranscriptionError::modelLoadFailed;
        }
        if (underWay->context()) {
            co_return underWay->context();
        }
        // It failed. Another waiter may have started the next attempt already: this one joins it rather
        // than loading a copy beside it.
        if (std::shared_ptr<PendingLoad> retry = m_pendingLoads.value(model.name())) {
            co_await *retry;
            if (!alive.expired() && retry->context()) {
                co_return retry->context();
            }
            co_return TranscriptionError::modelLoadFailed;
        }
        // Catches a further attempt that both started and succeeded before this waiter had its
        // turn, and so is no longer in the table.
        if (isLoaded(model)) {
            co_return m_whisperContext;
        }
    }
    const std::optional<QString> path = modelFilePath(model);
    if (!path) {
        qCCritical(lcLocalTranscription).noquote() << "Model file not found for:" << model.name();
        co_return TranscriptionError::modelLoadFailed;
    }
    qCInfo(lcLocalTranscription).noquote() << "Loading model:" << model.name();
    LoadResult loaded = co_await load(model, *path);
    if (!loaded) {
        qCCritical(lcLocalTranscription).noquote().nospace()
            << "Failed to load model: " << model.name() << " - " << transcriptionErrorDescription(loaded.error());
    }
    co_return loaded;
}

QCoro::Task<TranscriptionResult> LocalTranscriptionService::transcribe(QString audioURL, TranscriptionModel model) {
    if (model.provider() != ModelProvider::local) {
        co_return TranscriptionFailure(TranscriptionError::modelLoadFailed);
    }
    qCInfo(lcLocalTranscription).noquote() << "Initiating local transcription for model:" << model.displayName();
    // Cleared at the start so that silenceGateStopped() cannot answer from an earlier pass when
    // this one fails on the way.
    m_lastPass.reset();

    const std::weak_ptr<const bool> alive = m_lifetime;
    LoadResult acquired = co_await acquire(model);
    if (!acquired || alive.expired()) {
        co_return TranscriptionFailure(TranscriptionError::modelLoadFailed);
    }
    // This pass keeps its own reference: a swap started meanwhile cannot take the model away mid-decode.
    const std::shared_ptr<WhisperContext> context = std::move(acquired.value());
    if (!context) {
        qCCritical(lcLocalTranscription).noquote() << "Cannot transcribe: Model could not be loaded";
        co_return TranscriptionFailure(TranscriptionError::modelLoadFailed);
    }

    const QFileInfo audioFile(audioURL);
    // Checked before reading, since the reader takes the whole file into memory. A missing file
    // passes here and ends as transcriptionFailed when it cannot be read.
    if (audioFile.exists() && audioFile.size() > kMaxAudioFileBytes) {
        qCCritical(lcLocalTranscription).noquote()
            << QStringLiteral("Audio file too large (%1 bytes) - refusing to transcribe").arg(audioFile.size());
        co_return TranscriptionFailure(TranscriptionError::audioTooLarge);
    }

    Result<std::vector<float>, TranscriptionError> read = co_await readAudioSamples(audioURL);
    if (!read) {
        co_return TranscriptionFailure(read.error());
    }
    // The lines below use m_options, so the service must still exist at this point.
    if (alive.expired()) {
        co_return TranscriptionFailure(TranscriptionError::transcriptionFailed);
    }
    std::vector<float> samples = trimTrailingSilence(std::move(read.value()), AudioSampleReader::kSampleRate);

    // The settings page's default while nothing is stored; an empty prompt starts the decoder without one.
    std::optional<QString> prompt = m_options.defaults->string(kPromptKey, SettingsKeys::stringDefault(kPromptKey));
    // From here to the next lifetime test only locals are used, so the service may go away during
    // any of these awaits. The prompt is set before the decode starts, and the text and the
    // silence flag are fetched after it.
    co_await context->setPrompt(std::move(prompt));
    if (!co_await context->fullTranscribe(std::move(samples))) {
        qCCritical(lcLocalTranscription).noquote() << "Core transcription engine failed (whisper_full)";
        co_return TranscriptionFailure(TranscriptionError::whisperCoreFailed);
    }
    const QString text = co_await context->getTranscription();
    const bool stoppedAtGate = co_await context->lastRunWasSilence();
    // Only the record of the pass needs the service; the text is returned to the caller either
    // way.
    if (!alive.expired()) {
        m_lastPass = LastPass{audioURL, stoppedAtGate};
    }
    qCInfo(lcLocalTranscription).noquote() << "Local transcription completed successfully:" << privateText(text);
    co_return text;
}

// Returns nothing about the outcome: a failed load looks the same as a successful one, and a
// caller that needs the model must check isLoaded() afterwards, as warmUp does. Unlike acquire, it
// does not try again when the load it waited for fails.
QCoro::Task<> LocalTranscriptionService::ensureModelLoaded(TranscriptionModel model) {
    if (model.provider() != ModelProvider::local || isLoaded(model)) {
        co_return;
    }
    // A load of the model already on its way: waiting for it costs nothing, a second copy costs memory.
    if (std::shared_ptr<PendingLoad> underWay = m_pendingLoads.value(model.name())) {
        co_await *underWay;
        co_return;
    }
    const std::optional<QString> path = modelFilePath(model);
    if (!path) {
        co_return;
    }
    qCInfo(lcLocalTranscription).noquote() << "Pre-loading model:" << model.name();
    // No member is used after this await, so no lifetime test is needed here.
    const LoadResult loaded = co_await load(model, *path);
    if (!loaded) {
        qCCritical(lcLocalTranscription).noquote().nospace()
            << "Pre-load failed for " << model.name() << ": " << transcriptionErrorDescription(loaded.error());
    }
}

QCoro::Task<> LocalTranscriptionService::warmUp(TranscriptionModel model) {
    if (model.provider() != ModelProvider::local) {
        co_return;
    }
    const std::weak_ptr<const bool> alive = m_lifetime;
    co_await ensureModelLoaded(model);
    // The model may be absent here because its load failed, or because another model was swapped
    // in while this call waited; both skip the warm-up.
    if (!alive.expired() && isLoaded(model)) {
        const std::shared_ptr<WhisperContext> context = m_whisperContext;
        co_await context->warmUp();
    }
}

QCoro::Task<Result<std::vector<float>, TranscriptionError>> LocalTranscriptionService::readAudioSamples(
    QString audioURL) {
    Result<std::vector<float>, AudioSampleReader::Failure> read = AudioSampleReader::read(audioURL);
    // Only a file that would not open gets a second attempt, and only one; a recording that opens
    // but cannot be decoded fails at once.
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
    // At 16 kHz the window is 800 samples, the floor 8000 and the kept tail 2400. In a 3 s
    // recording of 48000 samples whose last loud window starts at 16000, the end falls at 16000 +
    // 800 + 2400 = 19200, so 28800 samples or 1800 ms are cut.
    const std::int64_t window = rate / 20;            // 50 ms
    const std::int64_t floor = rate / 2;              // never cut into the first 0.5 s
    const std::int64_t keptTail = rate * 150 / 1000;  // 150 ms kept after the last speech
    const auto count = static_cast<std::int64_t>(samples.size());
    // A rate below 20 gives an empty window, with which the loop below would never advance.
    if (window <= 0 || count <= floor + window) {
        return samples;
    }
    // Goes backwards from the end, so the first window above the threshold is the last speech and
    // the search can stop there.
    for (std::int64_t start = count - window; start >= floor; start -= window) {
        const float rms =
            SpeechEnergy::rms(samples.data() + static_cast<std::size_t>(start), static_cast<std::size_t>(window));
        if (rms > SpeechEnergy::kSpeechRms) {
            // Speech within the last 150 ms would put the end beyond the samples; capped at the
            // count, nothing is cut.
            const std::int64_t end = std::min(count, start + window + keptTail);
            if (end < count) {
                qCInfo(lcLocalTranscription).noquote()
                    << QStringLiteral("Trimmed %1ms trailing silence").arg((count - end) * 1000 / rate);
                samples.resize(static_cast<std::size_t>(end));
            }
            return samples;
        }
    }
    // No window from the floor onwards was loud enough: there is no speech to measure a tail from,
    // so the samples stay as they came.
    return samples;
}
