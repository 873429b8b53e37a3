#include "recognition/WhisperContext.h"

#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "recognition/SerialExecutor.h"
#include "recognition/SystemCapabilities.h"
#include "recognition/WhisperModelFile.h"
#include "recognition/WhisperPhaseTimer.h"

#include <QCoroFuture>
#include <QMutex>

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <utility>

QUELVOX_LOGGING_CATEGORY(lcWhisperContext, "WhisperContext")

namespace {

const QString kVadModelName = QStringLiteral("ggml-silero-v6.2.0");
const QString kSelectedLanguageKey = QStringLiteral("SelectedLanguage");
constexpr int kMaxDecoderThreads = 8;
constexpr int kMaxVadThreads = 4;
// Cores left to the UI and the recorder while a pass runs.
constexpr int kCoresKeptFree = 2;
// The warm-up decodes exactly this much silence: the smallest complete pass through the decoder.
constexpr int kWarmUpSamples = WhisperContext::kSampleRate;

QMutex g_summaryMutex;
// Loading and freeing a model touch the library's process-wide backend state; contexts of overlapping
// loads each have their own worker thread, so these steps take turns.
QMutex g_modelLifetimeMutex;
QString g_lastPhasesSummary = QStringLiteral("none");

void storeSummary(const QString& summary) {
    QMutexLocker lock(&g_summaryMutex);
    g_lastPhasesSummary = summary;
}

double audioSeconds(std::size_t sampleCount) {
    return static_cast<double>(sampleCount) / WhisperContext::kSampleRate;
}

}  // namespace

// The state that lives on the worker thread. Jobs hold it by shared pointer, so whichever job ends last
// frees the library contexts, on the worker thread.
struct WhisperContext::Core {
    std::shared_ptr<const WhisperApi> api;
    BundleResources resources;
    int processorCount;

    whisper_context* context = nullptr;
    whisper_vad_context* vadContext = nullptr;
    // A model file that would not load is not tried again; a missing one is looked for at every pass, as
    // it arrives with the first whisper model download, maybe after this model was loaded.
    bool vadLoadAttempted = false;
    bool vadMissingTold = false;
    bool lastRunWasSilence = false;
    std::optional<QByteArray> prompt;  // UTF-8
    // Set from another thread; the library polls it between compute steps.
    std::atomic<bool> aborted = false;

    static bool isAborted(void* core) { return static_cast<const Core*>(core)->aborted.load(); }

    Core(std::shared_ptr<const WhisperApi> library, BundleResources bundle, int processors)
        : api(std::move(library)), resources(std::move(bundle)), processorCount(processors) {}

    ~Core() {
        if (context) {
            // A context dropped without a release (the loser of two overlapping loads) is freed here.
            QMutexLocker lifetime(&g_modelLifetimeMutex);
            api->free(context);
        }
        if (vadContext) {
            api->vadFree(vadContext);
        }
    }

    Result<void, TranscriptionError> initializeModel(const QString& path) {
        whisper_context_params params = api->contextDefaultParams();
        params.flash_attn = true;
        // use_gpu keeps its default (on); this build has no GPU backend, so ggml runs on the CPU anyway.
        qCInfo(lcWhisperContext).noquote() << "Flash attention enabled (CPU build: no GPU backend)";
        if (const std::optional<QString> problem = WhisperModelFile::problem(path)) {
            qCCritical(lcWhisperContext).noquote().nospace()
                << "Failed to load model at " << path << ": the file " << *problem;
            return TranscriptionError::modelLoadFailed;
        }
        try {
            QMutexLocker lifetime(&g_modelLifetimeMutex);
            context = api->initFromFileWithParams(path.toUtf8().constData(), params);
        } catch (const std::exception& error) {
            // The loader is C++ behind a C interface and throws on some damaged headers.
            qCCritical(lcWhisperContext).noquote() << "whisper.cpp threw while loading:" << error.what();
            context = nullptr;
        }
        if (!context) {
            qCCritical(lcWhisperContext).noquote().nospace() << "Failed to load model at " << path;
            return TranscriptionError::modelLoadFailed;
        }
        return {};
    }

    // whisper_full is C++ behind a C interface: an exception from a damaged model must end the pass, not the
    // process (it would terminate the worker thread).
    int runFull(whisper_full_params params, const float* samples, int count) {
        if (aborted) {
            return -1;
        }
        params.abort_callback = &Core::isAborted;
        params.abort_callback_user_data = this;
        try {
            return api->full(context, params, samples, count);
        } catch (const std::exception& error) {
            qCCritical(lcWhisperContext).noquote() << "whisper.cpp threw during a pass:" << error.what();
            return -1;
        }
    }

    whisper_vad_context* loadVADIfNeeded() {
        if (vadContext) {
            return vadContext;
        }
        if (vadLoadAttempted) {
            return nullptr;
        }
        const std::optional<QString> path = resources.path(kVadModelName, QStringLiteral("bin"));
        if (!path) {
            if (!std::exchange(vadMissingTold, true)) {
                qCCritical(lcWhisperContext).noquote() << "Silence gate: Silero model missing from bundle";
                qCInfo(lcWhisperContext).noquote() << "Every recording is decoded in full until the voice-activity "
                                                      "model arrives (it comes with the next whisper model download)";
            }
            return nullptr;
        }
        vadLoadAttempted = true;
        if (vadMissingTold) {
            qCInfo(lcWhisperContext).noquote() << "Silence gate: the voice-activity model has arrived";
        }
        whisper_vad_context_params params = api->vadDefaultContextParams();
        params.n_threads = vadThreadCount(processorCount);
        vadContext = api->vadInitFromFileWithParams(path->toUtf8().constData(), params);
        if (!vadContext) {
            qCCritical(lcWhisperContext).noquote() << "Silence gate: failed to load Silero model";
        }
        return vadContext;
    }

    bool isSilence(const std::vector<float>& samples) {
        if (samples.empty()) {
            return true;
        }
        whisper_vad_context* vad = loadVADIfNeeded();
        if (!vad) {
            qCInfo(lcWhisperContext).noquote() << "Silence gate: VAD unavailable, transcribing";
            return false;
        }
        long segmentCount = -1;
        const whisper_vad_params params = api->vadDefaultParams();
        if (whisper_vad_segments* segments =
                api->vadSegmentsFromSamples(vad, params, samples.data(), static_cast<int>(samples.size()))) {
            segmentCount = api->vadSegmentsNSegments(segments);
            api->vadFreeSegments(segments);
        }
        const bool silent = segmentCount == 0;
        qCInfo(lcWhisperContext).noquote()
            << QString::asprintf("Silence gate: %s vad_segments=%ld audio=%.2fs", silent ? "SKIPPED" : "passed",
                                 segmentCount, audioSeconds(samples.size()));
        return silent;
    }

    bool fullTranscribe(const std::vector<float>& samples, const QByteArray& language) {
        if (!context || aborted) {
            return false;
        }
        // The library counts samples in an int; longer audio than that is far beyond the size cap anyway.
        if (samples.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            qCCritical(lcWhisperContext).noquote() << "Failed to run whisper_full";
            return false;
        }
        lastRunWasSilence = false;
        if (isSilence(samples)) {
            lastRunWasSilence = true;
            return true;
        }

        const int threads = decoderThreadCount(processorCount);
        whisper_full_params params = api->fullDefaultParams(WHISPER_SAMPLING_GREEDY);
        params.n_threads = threads;
        params.offset_ms = 0;
        params.translate = false;
        params.no_context = true;
        params.single_segment = false;
        params.print_special = false;
        params.print_progress = false;
        // Real-time printing writes the recognised text to standard output: dictation must never leave
        // the process that way, so it stays off.
        params.print_realtime = false;
        params.print_timestamps = true;
        params.suppress_nst = true;
        params.temperature = 0.2f;
        params.no_speech_thold = 0.8f;
        // The silence gate has run already; the library's own voice-activity pass would repeat it.
        params.vad = false;
        params.language = language.isNull() ? nullptr : language.constData();
        params.initial_prompt = prompt ? prompt->constData() : nullptr;

        WhisperPhaseTimer timer;
        params.encoder_begin_callback = &WhisperPhaseTimer::onEncoderBegin;
        params.encoder_begin_callback_user_data = &timer;
        params.new_segment_callback = &WhisperPhaseTimer::onNewSegment;
        params.new_segment_callback_user_data = &timer;

        api->resetTimings(context);
        timer.startNs = WhisperPhaseTimer::now();
        const int status = runFull(params, samples.data(), static_cast<int>(samples.size()));
        if (status != 0) {
            qCCritical(lcWhisperContext).noquote() << "Failed to run whisper_full";
        }
        timer.endNs = WhisperPhaseTimer::now();
        logPhases(timer, samples.size(), threads);
        return status == 0;
    }

    void logPhases(const WhisperPhaseTimer& timer, std::size_t sampleCount, int threads) {
        WhisperPhaseTimer::LibraryTimings timings;
        if (context) {
            if (const std::optional<whisper_timings> library = api->getTimings(context)) {
                timings = {library->encode_ms, library->decode_ms, library->batchd_ms, library->prompt_ms};
            }
        }
        storeSummary(timer.summary(timings, audioSeconds(sampleCount)));
        qCInfo(lcWhisperContext).noquote() << timer.logLine(timings, audioSeconds(sampleCount), threads);
    }

    QString transcription() const {
        if (!context || lastRunWasSilence) {
            return {};
        }
        QByteArray text;
        const int segments = api->fullNSegments(context);
        for (int i = 0; i < segments; ++i) {
            text.append(api->fullGetSegmentText(context, i));
        }
        return QString::fromUtf8(text);
    }

    double warmUp() {
        if (!context) {
            return 0;
        }
        whisper_full_params params = api->fullDefaultParams(WHISPER_SAMPLING_GREEDY);
        params.n_threads = decoderThreadCount(processorCount);
        params.no_context = true;
        params.single_segment = true;
        params.print_progress = false;
        params.print_realtime = false;
        params.print_timestamps = false;
        params.vad = false;

        const std::vector<float> silence(kWarmUpSamples, 0.0f);
        const auto started = std::chrono::steady_clock::now();
        runFull(params, silence.data(), kWarmUpSamples);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        qCInfo(lcWhisperContext).noquote() << QString::asprintf("Warm-up decode took %.2fs", seconds);
        return seconds;
    }

    void release() {
        if (context) {
            QMutexLocker lifetime(&g_modelLifetimeMutex);
            api->free(context);
            context = nullptr;
        }
        prompt.reset();
    }
};

WhisperContext::WhisperContext() : WhisperContext(Options{}) {}

WhisperContext::WhisperContext(Options options)
    : m_executor(std::make_unique<SerialExecutor>(QStringLiteral("whisper-context"))),
      m_core(std::make_shared<Core>(
          options.api ? options.api : WhisperApi::library(),
          options.resources ? *options.resources : BundleResources::application(),
          options.processorCount > 0 ? options.processorCount : SystemCapabilities::current().cpuCoreCount)),
      m_defaults(options.defaults ? options.defaults : &UserDefaults::standard()) {
    WhisperApi::routeLibraryLog();
}

WhisperContext::~WhisperContext() = default;

// Each job's future is made in a statement of its own: GCC 12 destroys temporaries of a co_await
// full-expression twice, which here would drop the shared core once too often.

QCoro::Task<Result<void, TranscriptionError>> WhisperContext::initializeModel(QString path) {
    QFuture<Result<void, TranscriptionError>> done =
        m_executor->run([core = m_core, path] { return core->initializeModel(path); });
    co_return co_await done;
}

QCoro::Task<> WhisperContext::setPrompt(std::optional<QString> prompt) {
    QFuture<void> done = m_executor->run([core = m_core, prompt] {
        core->prompt = prompt ? std::optional<QByteArray>(prompt->toUtf8()) : std::nullopt;
    });
    co_await done;
}

QCoro::Task<bool> WhisperContext::fullTranscribe(std::vector<float> samples) {
    // Absent: English. "auto": no language, so the library detects it. Anything else as it is stored.
    const QString stored = m_defaults->string(kSelectedLanguageKey, QStringLiteral("en"));
    const QByteArray language = stored == QLatin1String("auto") ? QByteArray() : stored.toUtf8();
    QFuture<bool> done = m_executor->run(
        [core = m_core, samples = std::move(samples), language] { return core->fullTranscribe(samples, language); });
    co_return co_await done;
}

QCoro::Task<QString> WhisperContext::getTranscription() {
    QFuture<QString> done = m_executor->run([core = m_core] { return core->transcription(); });
    co_return co_await done;
}

QCoro::Task<double> WhisperContext::warmUp() {
    QFuture<double> done = m_executor->run([core = m_core] { return core->warmUp(); });
    co_return co_await done;
}

QCoro::Task<> WhisperContext::releaseResources() {
    QFuture<void> done = m_executor->run([core = m_core] { core->release(); });
    co_await done;
}

QCoro::Task<bool> WhisperContext::lastRunWasSilence() {
    QFuture<bool> done = m_executor->run([core = m_core] { return core->lastRunWasSilence; });
    co_return co_await done;
}

void WhisperContext::abortAndWait() {
    m_core->aborted = true;
    QFuture<void> idle = m_executor->run([] {});
    idle.waitForFinished();
}

QString WhisperContext::lastPhasesSummary() {
    QMutexLocker lock(&g_summaryMutex);
    return g_lastPhasesSummary;
}

int WhisperContext::decoderThreadCount(int processorCount) {
    return std::min(std::max(processorCount - kCoresKeptFree, 1), kMaxDecoderThreads);
}

int WhisperContext::vadThreadCount(int processorCount) {
    return std::min(std::max(processorCount - kCoresKeptFree, 1), kMaxVadThreads);
}
