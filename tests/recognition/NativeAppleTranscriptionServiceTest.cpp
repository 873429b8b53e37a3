#include "recognition/NativeAppleTranscriptionService.h"

#include "RecognitionTestSupport.h"
#include "platform/base/UserDefaults.h"
#include "recognition/PredefinedModels.h"
#include "recognition/SpeechAnalyzer.h"
#include "platform/audio/LiveAudioFeed.h"
#include "support/Fixtures.h"
#include "support/FliteSpeech.h"
#include "support/LogCapture.h"
#include "support/WordErrorRate.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace {

TranscriptionModel systemSpeechModel() {
    for (const TranscriptionModel& model : PredefinedModels::predefinedModels()) {
        if (model.name() == QStringLiteral("apple-speech")) {
            return model;
        }
    }
    ADD_FAILURE() << "the catalogue has no system speech model";
    return NativeAppleModel{};
}

using Failure = NativeAppleTranscriptionService::Failure;
using ServiceError = NativeAppleTranscriptionService::ServiceError;

class NativeAppleTranscriptionServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        m_service = std::make_unique<NativeAppleTranscriptionService>(m_analyzer, *m_defaults);
    }

    // Half a second of silence as a recording: quick to analyse, and nothing in it to recognise.
    QString silentRecording() {
        const QString path = m_dir.filePath(QStringLiteral("silence.wav"));
        const std::vector<float> silence(8000, 0.0f);
        RecognitionTest::writeWav(path, silence, 16000, 1);
        return path;
    }

    static void writePcm(const QString& path, const std::vector<std::int16_t>& pcm) {
        std::vector<float> samples;
        for (const std::int16_t sample : pcm) {
            samples.push_back(static_cast<float>(sample) / 32768.0f);
        }
        RecognitionTest::writeWav(path, samples, 16000, 1);
    }

    Result<QString, Failure> transcribe(const QString& path, const TranscriptionModel& model = systemSpeechModel()) {
        return RecognitionTest::await(m_service->transcribeDetailed(path, model));
    }

    QTemporaryDir m_dir;
    SpeechAnalyzer m_analyzer;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<NativeAppleTranscriptionService> m_service;
};

struct LocaleCase {
    const char* language;  // null: "SelectedLanguage" absent
    const char* locale;
};

void PrintTo(const LocaleCase& localeCase, std::ostream* out) {
    *out << (localeCase.language ? localeCase.language : "(absent)");
}

constexpr LocaleCase kLocaleCases[] = {
    {nullptr, "en-US"}, {"auto", "en-US"}, {"en", "en-US"}, {"nl", "en-US"},   {"", "en-US"},    {"EN", "en-US"},
    {"es", "es-ES"},    {"fr", "fr-FR"},   {"de", "de-DE"}, {"ar", "ar-SA"},   {"it", "it-IT"},  {"ja", "ja-JP"},
    {"ko", "ko-KR"},    {"pt", "pt-BR"},   {"yue", "yue-CN"}, {"zh", "zh-CN"},
};

class NativeAppleLocales : public NativeAppleTranscriptionServiceTest,
                           public ::testing::WithParamInterface<LocaleCase> {};

// Each language maps to its locale. With only US English installed (Debian's package) every one is
// recognised in it, without an error: the Models page offers this engine no other language, and shows the
// one it uses (without any package, see AMissingModelIsReportedNotDownloaded).
TEST_P(NativeAppleLocales, SelectedLanguageDecidesTheLocale) {
    const LocaleCase& c = GetParam();
    const QString language = c.language ? QString::fromLatin1(c.language) : QString();
    EXPECT_EQ(NativeAppleTranscriptionService::mapToAppleLocale(language), QString::fromLatin1(c.locale));
    EXPECT_EQ(NativeAppleTranscriptionService::recognitionLocale(language, {QStringLiteral("en-US")}),
              QStringLiteral("en-US"));
    EXPECT_EQ(NativeAppleTranscriptionService::recognitionLocale(language, {}), QString::fromLatin1(c.locale));

    if (c.language) {
        m_defaults->setString(QStringLiteral("SelectedLanguage"), language);
    }
    LogCapture log;
    const Result<QString, Failure> result = transcribe(silentRecording());
    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    EXPECT_EQ(result.value(), QString());
    EXPECT_TRUE(
        log.linesOf(QStringLiteral("NativeAppleTranscriptionService")).filter(QStringLiteral(" critical: ")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, NativeAppleLocales, ::testing::ValuesIn(kLocaleCases),
                         [](const ::testing::TestParamInfo<LocaleCase>& param) {
                             const char* language = param.param.language;
                             return std::string(!language ? "Absent" : *language ? language : "Empty");
                         });

// The engine's words are shaped into a sentence (a capital, "I", a full stop) only in English, whose
// rules those are; in another language they come as they were heard, only trimmed: a German "i" stays
// a word of its own and a Japanese sentence gets no Latin full stop.
TEST(NativeAppleResultText, OnlyEnglishWordsAreShapedIntoASentence) {
    const struct {
        const char* locale;
        QStringList words;  // as the analyzer hands them over: segments after the first begin with a space
        const char* text;
    } cases[] = {
        {"en-US", {QStringLiteral("thanks i will"), QStringLiteral(" call you tomorrow")},
         "Thanks I will call you tomorrow."},
        {"en-GB", {QStringLiteral(" i'm here ")}, "I'm here."},
        {"en-US", {}, ""},
        {"fr-FR", {QStringLiteral(" merci je vous"), QStringLiteral(" appelle demain ")}, "merci je vous appelle demain"},
        {"de-DE", {QStringLiteral("i bin gleich da")}, "i bin gleich da"},
        {"es-ES", {QStringLiteral("hola"), QStringLiteral(" amigo")}, "hola amigo"},
        {"it-IT", {QStringLiteral("ciao i ragazzi ")}, "ciao i ragazzi"},
        {"pt-BR", {QStringLiteral("obrigado")}, "obrigado"},
        {"ja-JP", {QStringLiteral(" \u3042\u308a\u304c\u3068\u3046")}, "\u3042\u308a\u304c\u3068\u3046"},
        {"zh-CN", {QStringLiteral("\u8c22\u8c22 ")}, "\u8c22\u8c22"},
        {"ar-SA", {QStringLiteral("\u0634\u0643\u0631\u0627")}, "\u0634\u0643\u0631\u0627"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NativeAppleTranscriptionService::resultText(c.words, QString::fromLatin1(c.locale)),
                  QString::fromUtf8(c.text))
            << c.locale << ": " << c.words.join(u'|').toStdString();
    }
}

// The type check comes first: a wrong model is reported as such even when the file is missing too.
TEST_F(NativeAppleTranscriptionServiceTest, OnlyTheSystemModelIsAccepted) {
    const QString missing = m_dir.filePath(QStringLiteral("missing.wav"));
    for (const TranscriptionModel& model :
         {TranscriptionModel(PredefinedModels::predefinedModels().at(2)),
          TranscriptionModel(ImportedLocalModel::forFile(QStringLiteral("apple-speech")))}) {
        LogCapture log;
        const Result<QString, Failure> result = transcribe(missing, model);
        ASSERT_FALSE(result.ok()) << model.name().toStdString();
        EXPECT_EQ(result.error().description(),
                  QStringLiteral("Invalid model type provided for System Speech transcription."));
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(NativeAppleTranscriptionServiceTest, AnUnreadableRecordingPassesItsErrorThrough) {
    m_defaults->setString(QStringLiteral("SelectedLanguage"), QStringLiteral("de"));  // the file is opened first
    const Result<QString, Failure> result = transcribe(m_dir.filePath(QStringLiteral("missing.wav")));
    ASSERT_FALSE(result.ok());
    const auto* fileError = std::get_if<AudioSampleReader::Failure>(&result.error().reason);
    ASSERT_NE(fileError, nullptr) << result.error().description().toStdString();
    EXPECT_TRUE(fileError->cannotOpen);

    const TranscriptionResult shared = RecognitionTest::await(
        m_service->transcribe(m_dir.filePath(QStringLiteral("missing.wav")), systemSpeechModel()));
    ASSERT_FALSE(shared.ok());
    EXPECT_EQ(shared.error(), TranscriptionError::transcriptionFailed);
}

// Linux has no download to ask for: the missing model is announced once, and the analysis that follows
// reports it as a model that cannot be loaded.
TEST_F(NativeAppleTranscriptionServiceTest, AMissingModelIsReportedNotDownloaded) {
    SpeechAnalyzer withoutModel(m_dir.path());
    NativeAppleTranscriptionService service(withoutModel, *m_defaults);
    LogCapture log;
    const Result<QString, Failure> result =
        RecognitionTest::await(service.transcribeDetailed(silentRecording(), systemSpeechModel()));
    ASSERT_FALSE(result.ok());
    const auto* engineError = std::get_if<SpeechAnalyzerError>(&result.error().reason);
    ASSERT_NE(engineError, nullptr);
    EXPECT_EQ(engineError->kind, SpeechAnalyzerError::Kind::modelNotInstalled);
    EXPECT_EQ(result.error().transcriptionError(), TranscriptionError::modelLoadFailed);
    EXPECT_EQ(log.linesOf(QStringLiteral("NativeAppleTranscriptionService"))
                  .filter(QStringLiteral("Assets for 'en-US' not installed"))
                  .size(),
              1);

    const TranscriptionResult shared =
        RecognitionTest::await(service.transcribe(silentRecording(), systemSpeechModel()));
    ASSERT_FALSE(shared.ok());
    EXPECT_EQ(shared.error(), TranscriptionError::modelLoadFailed);

    // Without any package a language of the table asks for its own locale, which the engine does not know.
    m_defaults->setString(QStringLiteral("SelectedLanguage"), QStringLiteral("de"));
    const Result<QString, Failure> german =
        RecognitionTest::await(service.transcribeDetailed(silentRecording(), systemSpeechModel()));
    ASSERT_FALSE(german.ok());
    EXPECT_EQ(german.error().description(), QStringLiteral("The selected language is not supported by SpeechAnalyzer."));
}

// A live decode that heard nothing is believed only of a recording with nothing in it to hear: of one that
// holds speech, the file is decoded before the dictation counts as empty. (Here the feed gets silence while
// the file holds the words, as a decode that went wrong would.)
TEST_F(NativeAppleTranscriptionServiceTest, ALiveDecodeThatHeardNothingIsCheckedAgainstTheRecording) {
    const QString speech = m_dir.filePath(QStringLiteral("speech.wav"));
    writePcm(speech, fliteSpeech(QStringLiteral("Please send me the report by Friday."), m_dir.path()));
    const std::vector<std::int16_t> silence(16000, 0);
    const struct {
        const char* name;
        QString recording;
        bool words;
    } cases[] = {
        {"speech recorded, nothing heard live", speech, true},
        {"silence recorded", silentRecording(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<LiveAudioFeed> feed = m_service->startLiveTranscription(c.recording, systemSpeechModel());
        ASSERT_TRUE(feed);
        feed->write(silence.data(), silence.size());
        feed->finish();
        LogCapture log;
        const Result<QString, Failure> result = transcribe(c.recording);
        ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
        EXPECT_EQ(WordErrorRate::normalizedWords(result.value()).contains(QStringLiteral("report")), c.words)
            << result.value().toStdString();
        const QStringList lines = log.linesOf(QStringLiteral("NativeAppleTranscriptionService"));
        EXPECT_EQ(lines.filter(QStringLiteral("checking the recording file for speech")).size(), 1);
        EXPECT_EQ(lines.filter(QStringLiteral("the recording holds no speech")).size(), c.words ? 0 : 1);
    }
    EXPECT_EQ(m_analyzer.loadCount(), 1);
}

TEST_F(NativeAppleTranscriptionServiceTest, NothingRecognisedIsEmptyTextNotAnError) {
    LogCapture log;
    const TranscriptionResult result =
        RecognitionTest::await(m_service->transcribe(silentRecording(), systemSpeechModel()));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), QString());
    EXPECT_TRUE(
        log.lines().contains(QStringLiteral("com.quelvox.app.NativeAppleTranscriptionService info: Native "
                                            "transcription successful. Length: 0 characters.")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

// A real recording end to end: trimmed text that holds its words as a sentence (a capital first, a full
// stop last), whose length, never its words, is logged.
TEST_F(NativeAppleTranscriptionServiceTest, TranscribesSpeechAndLogsOnlyItsLength) {
    ASSERT_FIXTURE(speech, "speech/jfk.wav");
    LogCapture log;
    const TranscriptionResult result = RecognitionTest::await(m_service->transcribe(speech, systemSpeechModel()));
    ASSERT_TRUE(result.ok());
    const QString text = result.value();
    EXPECT_EQ(text, text.trimmed());
    EXPECT_TRUE(WordErrorRate::normalizedWords(text).contains(QStringLiteral("country"))) << text.toStdString();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.front().isUpper()) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1Char('.'))) << text.toStdString();

    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("com.quelvox.app.NativeAppleTranscriptionService info: Native "
                                              "transcription successful. Length: %1 characters.")
                                   .arg(text.size())))
        << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("country"))) << line.toStdString();
    }
}

// The dictation under way is decoded from its live feed; its retry, another recording and a dictation whose
// feed broke off are decoded from their files. To tell the two apart, the feed here says other words than
// the file.
TEST_F(NativeAppleTranscriptionServiceTest, TheDictationUnderWayTakesItsLiveDecodeAndEverythingElseTheFile) {
    const std::vector<std::int16_t> fed = fliteSpeech(QStringLiteral("The weather is nice today."), m_dir.path());
    const QString recording = m_dir.filePath(QStringLiteral("recording.wav"));
    writePcm(recording, fliteSpeech(QStringLiteral("Please send me the report by Friday."), m_dir.path()));
    const auto says = [](const Result<QString, Failure>& result, const char* word) {
        return result.ok() && WordErrorRate::normalizedWords(result.value()).contains(QLatin1String(word));
    };

    struct Case {
        const char* name;
        std::optional<LiveAudioFeed::Ending> breaksOff;  // none: the feed finishes with the recording
        const char* expectedWord;
    };
    const Case cases[] = {
        {"the feed finished", std::nullopt, "weather"},
        {"a device switch broke it off", LiveAudioFeed::Ending::deviceSwitched, "report"},
        {"the recorder let go of it", LiveAudioFeed::Ending::abandoned, "report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<LiveAudioFeed> feed = m_service->startLiveTranscription(recording, systemSpeechModel());
        ASSERT_TRUE(feed);
        feed->write(fed.data(), fed.size());
        if (!c.breaksOff) {
            feed->finish();
        } else if (*c.breaksOff == LiveAudioFeed::Ending::abandoned) {
            feed.reset();
        } else {
            feed->end(*c.breaksOff);
        }
        const Result<QString, Failure> dictation = transcribe(recording);
        EXPECT_TRUE(says(dictation, c.expectedWord)) << (dictation.ok() ? dictation.value().toStdString() : "");
        // Live or from the file, the words come as a sentence.
        EXPECT_TRUE(dictation.ok() && dictation.value().endsWith(QLatin1Char('.')) && dictation.value().front().isUpper());
        // A retry of the same recording reads its file.
        EXPECT_TRUE(says(transcribe(recording), "report"));
    }

    // A decode started for one recording is not the text of another.
    std::shared_ptr<LiveAudioFeed> feed = m_service->startLiveTranscription(silentRecording(), systemSpeechModel());
    feed->write(fed.data(), fed.size());
    feed->finish();
    EXPECT_TRUE(says(transcribe(recording), "report"));

    // Nothing to decode live with another model. A language the engine lacks is decoded in the one it has.
    EXPECT_FALSE(m_service->startLiveTranscription(recording, TranscriptionModel(LocalModel{})));
    m_defaults->setString(NativeAppleTranscriptionService::kSelectedLanguageKey, QStringLiteral("de"));
    std::shared_ptr<LiveAudioFeed> german = m_service->startLiveTranscription(recording, systemSpeechModel());
    ASSERT_TRUE(german);
    german->write(fed.data(), fed.size());
    german->finish();
    EXPECT_TRUE(says(transcribe(recording), "weather"));
    EXPECT_EQ(m_analyzer.loadCount(), 1);
}

}  // namespace
