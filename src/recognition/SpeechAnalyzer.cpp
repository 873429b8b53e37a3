#include "recognition/SpeechAnalyzer.h"

#include "platform/base/Logging.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <sphinxbase/ngram_model.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <thread>

QUELVOX_LOGGING_CATEGORY(lcSpeechAnalyzer, "SpeechAnalyzer")

#ifndef QUELVOX_POCKETSPHINX_MODELDIR
#define QUELVOX_POCKETSPHINX_MODELDIR "/usr/share/pocketsphinx/model"
#endif

namespace {

// Small enough that a pause is noticed within ~130 ms, large enough to keep the per-call cost low.
constexpr std::size_t kChunkSamples = 2048;

// The language-model search, under the name the recogniser gives the one it builds itself.
constexpr const char* kSearch = "_default";

struct ModelFiles {
    QString acousticModel;
    QString languageModel;
    QString dictionary;

    explicit ModelFiles(const QString& directory)
        : acousticModel(directory + QStringLiteral("/en-us")),
          languageModel(directory + QStringLiteral("/en-us.lm.bin")),
          dictionary(directory + QStringLiteral("/cmudict-en-us.dict")) {}

    bool present() const {
        return QFileInfo(acousticModel).isDir() && QFileInfo(languageModel).isFile() && QFileInfo(dictionary).isFile();
    }
};

// Pocketsphinx logs to standard error by default, and some of what it logs are hypotheses: the
// user's words. Its logging is process-wide, so it is switched off once, for good.
void silenceRecogniserLog() {
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

std::int16_t toPcm16(float sample) {
    const float scaled = std::round(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
    return static_cast<std::int16_t>(scaled);
}

// A captured sample as the recogniser gets it from the recording file: read as the file reader reads
// 16-bit PCM, then scaled back. The two ways to the recogniser must meet in the same numbers.
std::int16_t recordedToPcm16(std::int16_t sample) {
    return toPcm16(static_cast<float>(sample) / 32768.0f);
}

}  // namespace

const QString SpeechAnalyzer::kLocale = QStringLiteral("en-US");

// The loaded recogniser. Touched only by jobs on the analyzer's worker.
class SpeechAnalyzer::Engine {
public:
    static Result<std::unique_ptr<Engine>, SpeechAnalyzerError> load(const QString& modelDirectory) {
        const ModelFiles files(modelDirectory);
        if (!files.present()) {
            return SpeechAnalyzerError{SpeechAnalyzerError::Kind::modelNotInstalled};
        }
        silenceRecogniserLog();
        QElapsedTimer timer;
        timer.start();
        const QByteArray hmm = QFile::encodeName(files.acousticModel);
        const QByteArray lm = QFile::encodeName(files.languageModel);
        const QByteArray dict = QFile::encodeName(files.dictionary);
        // The language model is read whole rather than mapped: loading ahead of need is the point, and a
        // mapped model's pages would be read in by the first dictation's decode instead.
        cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                                       "-mmap", "no", nullptr);
        if (!config) {
            return SpeechAnalyzerError{SpeechAnalyzerError::Kind::modelLoadFailed};
        }
        // The language model is read on a second thread while the acoustic model and the dictionary load: a
        // first dictation often waits for this load, on a machine busy with the rest of a login. Its
        // probabilities are kept on the scale the decoder uses, so the result is the load ps_init would do.
        // The reader has a configuration of its own (the same settings): ps_init writes to the decoder's.
        cmd_ln_t* readerConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-mmap", "no", nullptr);
        logmath_t* scale = logmath_init(cmd_ln_float_r(config, "-logbase"), 0, cmd_ln_boolean_r(config, "-bestpath"));
        ngram_model_t* languageModel = nullptr;
        std::thread reader([&] {
            if (readerConfig && scale) {
                languageModel = ngram_model_read(readerConfig, lm.constData(), NGRAM_AUTO, scale);
            }
        });
        ps_decoder_t* decoder = ps_init(config);
        reader.join();
        if (readerConfig) {
            cmd_ln_free_r(readerConfig);
        }
        const bool searching = decoder && languageModel && ps_set_lm(decoder, kSearch, languageModel) == 0 &&
                               ps_set_search(decoder, kSearch) == 0;
        // The decoder holds its own references to what it uses.
        if (languageModel) {
            ngram_model_free(languageModel);
        }
        if (scale) {
            logmath_free(scale);
        }
        if (!searching) {
            if (decoder) {
                ps_free(decoder);
            }
            cmd_ln_free_r(config);
            return SpeechAnalyzerError{SpeechAnalyzerError::Kind::modelLoadFailed};
        }
        qCInfo(lcSpeechAnalyzer) << "Recogniser loaded in" << timer.elapsed() << "ms";
        return std::unique_ptr<Engine>(new Engine(config, decoder));
    }

    ~Engine() {
        ps_free(m_decoder);
        cmd_ln_free_r(m_config);
        qCInfo(lcSpeechAnalyzer) << "Recogniser freed";
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Result<QStringList, SpeechAnalyzerError> recognize(const std::vector<float>& samples) {
        if (!begin()) {
            return failed();
        }
        std::vector<std::int16_t> chunk;
        chunk.reserve(kChunkSamples);
        for (std::size_t offset = 0; offset < samples.size(); offset += kChunkSamples) {
            const std::size_t end = std::min(samples.size(), offset + kChunkSamples);
            chunk.clear();
            for (std::size_t i = offset; i < end; ++i) {
                chunk.push_back(toPcm16(samples[i]));
            }
            if (!decode(chunk)) {
                return failed();
            }
        }
        return finish();
    }

    // Decodes the feed in the chunks recognize() would cut from the same recording, as the samples come.
    Result<QStringList, SpeechAnalyzerError> recognize(LiveAudioFeed::Reader& feed) {
        if (!begin()) {
            return failed();
        }
        std::vector<std::int16_t> chunk(kChunkSamples);
        std::size_t filled = 0;
        for (;;) {
            filled += feed.read(chunk.data() + filled, kChunkSamples - filled);
            if (filled == kChunkSamples) {
                if (!decode(convertRecorded(chunk))) {
                    return failed();
                }
                filled = 0;
                continue;
            }
            const LiveAudioFeed::Ending ending = feed.ending();
            if (ending == LiveAudioFeed::Ending::none) {
                feed.wait();
                continue;
            }
            if (ending != LiveAudioFeed::Ending::finished) {
                ps_end_utt(m_decoder);
                qCInfo(lcSpeechAnalyzer) << "Live decode stopped:" << LiveAudioFeed::endingName(ending);
                return SpeechAnalyzerError{SpeechAnalyzerError::Kind::liveAudioBroken};
            }
            // Samples that arrived between the read above and the ending are readable now.
            if (const std::size_t late = feed.read(chunk.data() + filled, kChunkSamples - filled); late > 0) {
                filled += late;
                continue;
            }
            chunk.resize(filled);
            if (!chunk.empty() && !decode(convertRecorded(chunk))) {
                return failed();
            }
            return finish();
        }
    }

private:
    Engine(cmd_ln_t* config, ps_decoder_t* decoder) : m_config(config), m_decoder(decoder) {}

    static std::vector<std::int16_t>& convertRecorded(std::vector<std::int16_t>& chunk) {
        std::transform(chunk.begin(), chunk.end(), chunk.begin(), recordedToPcm16);
        return chunk;
    }

    // The channel normalisation is left as the last analysis left it: it has settled on the speaker, which
    // a short dictation needs to be heard right.
    bool begin() {
        m_results.clear();
        m_wasInSpeech = false;
        return ps_start_utt(m_decoder) >= 0;
    }

    // One utterance per stretch of speech: the recogniser's own voice detector ends an utterance at
    // each pause, which keeps the search small on long recordings and lets the channel normalisation
    // settle on the speaker.
    bool decode(const std::vector<std::int16_t>& chunk) {
        if (ps_process_raw(m_decoder, chunk.data(), chunk.size(), FALSE, FALSE) < 0) {
            ps_end_utt(m_decoder);
            return false;
        }
        const bool inSpeech = ps_get_in_speech(m_decoder) != 0;
        if (m_wasInSpeech && !inSpeech) {
            if (!finishUtterance() || ps_start_utt(m_decoder) < 0) {
                return false;
            }
        }
        m_wasInSpeech = inSpeech;
        return true;
    }

    Result<QStringList, SpeechAnalyzerError> finish() {
        if (!finishUtterance()) {
            return failed();
        }
        return std::exchange(m_results, {});
    }

    static SpeechAnalyzerError failed() { return SpeechAnalyzerError{SpeechAnalyzerError::Kind::recognitionFailed}; }

    bool finishUtterance() {
        if (ps_end_utt(m_decoder) < 0) {
            return false;
        }
        int32 score = 0;
        const char* hypothesis = ps_get_hyp(m_decoder, &score);
        const QString text = hypothesis ? QString::fromUtf8(hypothesis).simplified() : QString();
        if (!text.isEmpty()) {
            m_results.append(m_results.isEmpty() ? text : QLatin1Char(' ') + text);
        }
        return true;
    }

    cmd_ln_t* m_config;
    ps_decoder_t* m_decoder;
    QStringList m_results;
    bool m_wasInSpeech = false;
};

SpeechAnalyzer::SpeechAnalyzer(QString modelDirectory, std::function<void()> beforePreparedLoad)
    : m_modelDirectory(std::move(modelDirectory)),
      m_beforePreparedLoad(std::move(beforePreparedLoad)),
      m_worker(QStringLiteral("SpeechAnalyzer")) {}

SpeechAnalyzer::~SpeechAnalyzer() {
    m_closing.store(true, std::memory_order_release);
    // A live analysis waits for its recording, which may outlive us (a quit while recording).
    for (LiveAudioFeed::Reader& feed : m_liveFeeds) {
        feed.abandon();
    }
}

SpeechAnalyzer& SpeechAnalyzer::shared() {
    static auto* analyzer = new SpeechAnalyzer();
    return *analyzer;
}

QString SpeechAnalyzer::defaultModelDirectory() {
    return QStringLiteral(QUELVOX_POCKETSPHINX_MODELDIR "/en-us");
}

QStringList SpeechAnalyzer::supportedLocales() const {
    return {kLocale};
}

QStringList SpeechAnalyzer::installedLocales() const {
    if (ModelFiles(m_modelDirectory).present()) {
        return {kLocale};
    }
    return {};
}

Result<SpeechAnalyzer::Engine*, SpeechAnalyzerError> SpeechAnalyzer::engine() {
    if (!m_engine) {
        Result<std::unique_ptr<Engine>, SpeechAnalyzerError> loaded = Engine::load(m_modelDirectory);
        if (!loaded) {
            return loaded.error();
        }
        m_engine = std::move(loaded.value());
        m_loadCount.fetch_add(1, std::memory_order_acq_rel);
        m_loaded.store(true, std::memory_order_release);
    }
    return m_engine.get();
}

QCoro::Task<Result<std::vector<float>, AudioSampleReader::Failure>> SpeechAnalyzer::readAudioFile(QString path) {
    // The future is a named local on purpose: GCC 12 destroys temporaries of a co_await operand twice.
    QFuture<Result<std::vector<float>, AudioSampleReader::Failure>> read =
        m_worker.run([path] { return AudioSampleReader::read(path); });
    co_return co_await read;
}

QCoro::Task<Result<QStringList, SpeechAnalyzerError>> SpeechAnalyzer::analyze(std::vector<float> samples,
                                                                              QString locale) {
    if (!supportedLocales().contains(locale)) {
        co_return SpeechAnalyzerError{SpeechAnalyzerError::Kind::localeNotSupported};
    }
    // Named for the same reason as in readAudioFile().
    QFuture<Result<QStringList, SpeechAnalyzerError>> recognized =
        m_worker.run([this, input = std::move(samples)]() -> Result<QStringList, SpeechAnalyzerError> {
            Result<Engine*, SpeechAnalyzerError> loaded = engine();
            if (!loaded) {
                return loaded.error();
            }
            return loaded.value()->recognize(input);
        });
    co_return co_await recognized;
}

QFuture<Result<QStringList, SpeechAnalyzerError>> SpeechAnalyzer::analyzeLive(LiveAudioFeed::Reader feed,
                                                                              QString locale) {
    if (!supportedLocales().contains(locale)) {
        return QtFuture::makeReadyFuture(Result<QStringList, SpeechAnalyzerError>(
            SpeechAnalyzerError{SpeechAnalyzerError::Kind::localeNotSupported}));
    }
    std::erase_if(m_liveFeeds,
                  [](const LiveAudioFeed::Reader& earlier) { return earlier.ending() != LiveAudioFeed::Ending::none; });
    m_liveFeeds.push_back(feed);
    return m_worker.run([this, feed]() mutable -> Result<QStringList, SpeechAnalyzerError> {
        Result<Engine*, SpeechAnalyzerError> loaded = engine();
        if (!loaded) {
            return loaded.error();
        }
        return loaded.value()->recognize(feed);
    });
}

void SpeechAnalyzer::prepare() {
    if (m_preparing || isLoaded() || installedLocales().isEmpty()) {
        return;
    }
    m_preparing = true;
    // At normal priority, on the thread the analyses run on: a dictation that comes meanwhile waits for
    // this one load rather than starting another (a load kept behind the desktop took ten seconds on a
    // busy machine, and a second copy beside it did not help the dictation either).
    m_worker.post([this] {
        if (m_beforePreparedLoad) {
            m_beforePreparedLoad();
        }
        if (!m_closing.load(std::memory_order_acquire)) {
            // A failure is reported by the analysis that needs the model, which tries again.
            static_cast<void>(engine());
        }
    });
}
