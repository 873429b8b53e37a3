#include "recognition/NativeAppleTranscriptionService.h"

#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "recognition/RecognizedSentence.h"
#include "recognition/SpeechAnalyzer.h"
#include "recognition/SpeechEnergy.h"

#include <QCoroFuture>

#include <array>
#include <type_traits>
#include <utility>

QUELVOX_LOGGING_CATEGORY(lcNativeAppleTranscriptionService, "NativeAppleTranscriptionService")

namespace {

struct LocaleEntry {
    const char* language;
    const char* locale;
};
constexpr std::array<LocaleEntry, 11> kLocales{{
    {"en", "en-US"},
    {"es", "es-ES"},
    {"fr", "fr-FR"},
    {"de", "de-DE"},
    {"ar", "ar-SA"},
    {"it", "it-IT"},
    {"ja", "ja-JP"},
    {"ko", "ko-KR"},
    {"pt", "pt-BR"},
    {"yue", "yue-CN"},
    {"zh", "zh-CN"},
}};

const QString kFallbackLocale = QStringLiteral("en-US");
const QString kDefaultLanguage = QStringLiteral("en");

}  // namespace

const QString NativeAppleTranscriptionService::kSelectedLanguageKey = QStringLiteral("SelectedLanguage");

QString NativeAppleTranscriptionService::serviceErrorDescription(ServiceError error) {
    switch (error) {
    case ServiceError::unsupportedOS:
        return QStringLiteral("SpeechAnalyzer is not available on this system.");
    case ServiceError::transcriptionFailed:
        return QStringLiteral("Transcription failed using SpeechAnalyzer.");
    case ServiceError::localeNotSupported:
        return QStringLiteral("The selected language is not supported by SpeechAnalyzer.");
    case ServiceError::invalidModel:
        return QStringLiteral("Invalid model type provided for System Speech transcription.");
    case ServiceError::assetAllocationFailed:
        return QStringLiteral("Failed to allocate assets for the selected locale.");
    }
    return {};
}

QString NativeAppleTranscriptionService::Failure::description() const {
    return std::visit(
        [](const auto& error) -> QString {
            using Error = std::decay_t<decltype(error)>;
            if constexpr (std::is_same_v<Error, ServiceError>) {
                return serviceErrorDescription(error);
            } else if constexpr (std::is_same_v<Error, AudioSampleReader::Failure>) {
                return error.description;
            } else {
                return error.description();
            }
        },
        reason);
}

TranscriptionError NativeAppleTranscriptionService::Failure::transcriptionError() const {
    // A missing or broken model is what the shared "model could not be loaded" text is for: it sends the
    // user to choose another model, which is the way out here too.
    if (const auto* engine = std::get_if<SpeechAnalyzerError>(&reason)) {
        if (engine->kind == SpeechAnalyzerError::Kind::modelNotInstalled ||
            engine->kind == SpeechAnalyzerError::Kind::modelLoadFailed) {
            return TranscriptionError::modelLoadFailed;
        }
    }
    return TranscriptionError::transcriptionFailed;
}

NativeAppleTranscriptionService::NativeAppleTranscriptionService(SpeechAnalyzer& analyzer, UserDefaults& defaults)
    : m_analyzer(analyzer), m_defaults(defaults) {}

NativeAppleTranscriptionService::NativeAppleTranscriptionService(UserDefaults& defaults)
    : NativeAppleTranscriptionService(std::make_unique<SpeechAnalyzer>(), defaults) {}

NativeAppleTranscriptionService::NativeAppleTranscriptionService()
    : NativeAppleTranscriptionService(UserDefaults::standard()) {}

NativeAppleTranscriptionService::NativeAppleTranscriptionService(std::unique_ptr<SpeechAnalyzer> analyzer,
                                                                 UserDefaults& defaults)
    : m_ownAnalyzer(std::move(analyzer)), m_analyzer(*m_ownAnalyzer), m_defaults(defaults) {}

NativeAppleTranscriptionService::~NativeAppleTranscriptionService() = default;

QString NativeAppleTranscriptionService::selectedLocale() const {
    return recognitionLocale(m_defaults.string(kSelectedLanguageKey, kDefaultLanguage), m_analyzer.installedLocales());
}

QString NativeAppleTranscriptionService::recognitionLocale(const QString& language, const QStringList& installed) {
    const QString own = mapToAppleLocale(language);
    if (installed.isEmpty() || installed.contains(own)) {
        return own;
    }
    return installed.contains(kFallbackLocale) ? kFallbackLocale : installed.first();
}

QStringList NativeAppleTranscriptionService::languagesFor(const QStringList& installed) {
    QStringList languages;
    for (const LocaleEntry& entry : kLocales) {
        if (installed.contains(QString::fromLatin1(entry.locale))) {
            languages << QString::fromLatin1(entry.language);
        }
    }
    return languages;
}

void NativeAppleTranscriptionService::prepare(const TranscriptionModel& model) {
    if (model.asNativeAppleModel()) {
        m_analyzer.prepare();
    }
}

std::shared_ptr<LiveAudioFeed> NativeAppleTranscriptionService::startLiveTranscription(
    const QString& audioURL, const TranscriptionModel& model) {
    m_liveDecode.reset();
    const QString locale = selectedLocale();
    if (!model.asNativeAppleModel() || !m_analyzer.installedLocales().contains(locale)) {
        return nullptr;
    }
    auto feed = std::make_shared<LiveAudioFeed>();
    m_liveDecode = LiveDecode{audioURL, locale, m_analyzer.analyzeLive(feed->reader(), locale)};
    return feed;
}

QString NativeAppleTranscriptionService::resultText(const QStringList& words, const QString& locale) {
    const QString text = words.join(QString());
    return locale.startsWith(QLatin1String("en")) ? RecognizedSentence::fromWords(text) : text.trimmed();
}

QString NativeAppleTranscriptionService::mapToAppleLocale(const QString& language) {
    for (const LocaleEntry& entry : kLocales) {
        if (language == QLatin1String(entry.language)) {
            return QString::fromLatin1(entry.locale);
        }
    }
    return kFallbackLocale;
}

QCoro::Task<TranscriptionResult> NativeAppleTranscriptionService::transcribe(QString audioURL,
                                                                             TranscriptionModel model) {
    Result<QString, Failure> result = co_await transcribeDetailed(std::move(audioURL), std::move(model));
    if (!result) {
        qCWarning(lcNativeAppleTranscriptionService).noquote()
            << "System speech transcription failed:" << result.error().description();
        // A failed run says in its own words what went wrong; model trouble keeps the shared text, whose
        // suggestion (choose another model) is the way out.
        const TranscriptionError kind = result.error().transcriptionError();
        co_return TranscriptionFailure(
            kind, kind == TranscriptionError::transcriptionFailed ? result.error().description() : QString());
    }
    co_return std::move(result.value());
}

QCoro::Task<Result<QString, NativeAppleTranscriptionService::Failure>>
NativeAppleTranscriptionService::transcribeDetailed(QString audioURL, TranscriptionModel model) {
    // The type is checked first, so a wrong model is reported as such whatever else is wrong.
    if (!model.asNativeAppleModel()) {
        co_return Failure{ServiceError::invalidModel};
    }
    // No system version to check: the engine is built into the application.
    qCInfo(lcNativeAppleTranscriptionService) << "Starting system speech transcription with SpeechAnalyzer.";

    bool liveDecodeHeardNothing = false;
    if (m_liveDecode && m_liveDecode->audioURL == audioURL) {
        // Named, not a temporary of the co_await: GCC 12 destroys those twice.
        const QString liveLocale = m_liveDecode->locale;
        QFuture<Result<QStringList, SpeechAnalyzerError>> decoded = std::exchange(m_liveDecode, std::nullopt)->results;
        Result<QStringList, SpeechAnalyzerError> results = co_await decoded;
        if (results && !results.value().join(QString()).trimmed().isEmpty()) {
            const QString text = resultText(results.value(), liveLocale);
            qCInfo(lcNativeAppleTranscriptionService).noquote()
                << QStringLiteral("Native transcription successful (decoded while recording). Length: %1 characters.")
                       .arg(text.size());
            co_return text;
        }
        if (results) {
            // Nothing heard while recording is only believed of a recording that holds nothing to hear.
            liveDecodeHeardNothing = true;
            qCInfo(lcNativeAppleTranscriptionService).noquote()
                << "The decode while recording gave no text - checking the recording file for speech";
        } else {
            qCInfo(lcNativeAppleTranscriptionService).noquote()
                << "The decode while recording gave no text (" << results.error().description()
                << ") - decoding the recording file";
        }
    }

    Result<std::vector<float>, AudioSampleReader::Failure> audio = co_await m_analyzer.readAudioFile(audioURL);
    if (!audio) {
        co_return Failure{audio.error()};
    }
    if (liveDecodeHeardNothing && !SpeechEnergy::holdsSpeech(audio.value(), AudioSampleReader::kSampleRate)) {
        qCInfo(lcNativeAppleTranscriptionService).noquote()
            << "Native transcription successful (the recording holds no speech). Length: 0 characters.";
        co_return QString();
    }

    const QString locale = selectedLocale();
    if (!m_analyzer.supportedLocales().contains(locale)) {
        qCCritical(lcNativeAppleTranscriptionService).noquote()
            << QStringLiteral("Locale '%1' is not supported by SpeechAnalyzer.").arg(locale);
        co_return Failure{ServiceError::localeNotSupported};
    }

    Result<void, Failure> available = co_await ensureModelIsAvailable(locale);
    if (!available) {
        co_return available.error();
    }

    Result<QStringList, SpeechAnalyzerError> results = co_await m_analyzer.analyze(std::move(audio.value()), locale);
    if (!results) {
        co_return Failure{results.error()};
    }
    const QString text = resultText(results.value(), locale);
    qCInfo(lcNativeAppleTranscriptionService).noquote()
        << QStringLiteral("Native transcription successful. Length: %1 characters.").arg(text.size());
    co_return text;
}

QCoro::Task<Result<void, NativeAppleTranscriptionService::Failure>>
NativeAppleTranscriptionService::ensureModelIsAvailable(QString locale) {
    if (m_analyzer.installedLocales().contains(locale)) {
        co_return {};
    }
    // The recogniser's model comes with the distribution's package; there is no installation to request
    // from here. As with a request the system declines to make, the analysis then reports the missing model.
    qCWarning(lcNativeAppleTranscriptionService).noquote()
        << QStringLiteral(
               "Assets for '%1' not installed, and the system offers no download (package "
               "pocketsphinx-en-us).")
               .arg(locale);
    co_return {};
}
