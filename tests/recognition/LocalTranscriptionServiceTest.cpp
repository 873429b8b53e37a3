// The whisper.cpp engine end to end with the real library and the fixture models: file forms, the size
// cap, broken model files, model swaps, the prompt, and the trimming of silent tails.
#include "RecognitionTestSupport.h"
#include "RecordingWhisperApi.h"
#include "recognition/LocalTranscriptionService.h"
#include "recognition/PredefinedModels.h"
#include "support/Eventually.h"
#include "support/Fixtures.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using RecognitionTest::ModelLibrary;
using namespace std::chrono_literals;

namespace {

constexpr int kRate = 16000;

class LocalTranscriptionServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecognitionTest::isolateStandardDefaults();
        ASSERT_TRUE(m_work.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_work.filePath(QStringLiteral("defaults.json")));
    }

    // Without the silence gate every pass decodes, whatever the audio; with it silent clips cost nothing.
    std::unique_ptr<LocalTranscriptionService> makeService(
        bool silenceGate = false, LocalTranscriptionService::ModelFileLookup lookup = nullptr) {
        LocalTranscriptionService::Options options;
        options.context.api = m_whisper.api();
        options.context.resources = silenceGate ? BundleResources({Fixtures::sileroFolder()}) : BundleResources({});
        options.defaults = m_defaults.get();
        return std::make_unique<LocalTranscriptionService>(
            m_library.modelsDirectory(), lookup ? std::move(lookup) : m_library.state().modelFileLookup(), options);
    }

    QString workFile(const QString& name) const { return m_work.filePath(name); }

    QTemporaryDir m_work;
    std::unique_ptr<UserDefaults> m_defaults;
    ModelLibrary m_library;
    RecordingWhisperApi m_whisper;
};

// The recording in each form the engine meets: as recorded, as a high-rate stereo file, as the M4A the
// history keeps. All must reach whisper.cpp as the same 11 s at 16 kHz.
struct FileForm {
    const char* name;
    const char* model;
    const char* program;  // null: jfk.wav itself
    QStringList (*arguments)(const QString& source, const QString& target);
    const char* extension;
};

const FileForm kFileForms[] = {
    {"RecordedWavWithEnglishModel", "speech/for-tests-ggml-tiny.en.bin", nullptr, nullptr, "wav"},
    {"RecordedWavWithMultilingualModel", "speech/for-tests-ggml-tiny.bin", nullptr, nullptr, "wav"},
    {"Stereo48kWav", "speech/for-tests-ggml-tiny.en.bin", "sox",
     [](const QString& source, const QString& target) {
         return QStringList{
             source, QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"), QStringLiteral("2"), target};
     },
     "wav"},
    {"M4A", "speech/for-tests-ggml-tiny.en.bin", "ffmpeg",
     [](const QString& source, const QString& target) {
         return QStringList{
             QStringLiteral("-v"),   QStringLiteral("error"), QStringLiteral("-y"),  QStringLiteral("-i"),    source,
             QStringLiteral("-c:a"), QStringLiteral("aac"),   QStringLiteral("-ar"), QStringLiteral("44100"), target};
     },
     "m4a"},
};

void PrintTo(const FileForm& form, std::ostream* out) {
    *out << form.name;
}

class LocalTranscriptionFileForms : public LocalTranscriptionServiceTest,
                                    public ::testing::WithParamInterface<FileForm> {};

TEST_P(LocalTranscriptionFileForms, ReachWhisperAsElevenSecondsOfMono16k) {
    const FileForm& form = GetParam();
    const QString modelPath = Fixtures::path(QString::fromLatin1(form.model));
    ASSERT_FALSE(modelPath.isEmpty()) << "missing fixture " << form.model;
    ASSERT_FIXTURE(speechPath, "speech/jfk.wav");
    QString audio = speechPath;
    if (form.program) {
        audio = workFile(QStringLiteral("jfk-copy.") + QString::fromLatin1(form.extension));
        ASSERT_TRUE(RecognitionTest::runTool(QString::fromLatin1(form.program), form.arguments(speechPath, audio)))
            << form.program << " could not make the copy";
    }
    m_library.addModelFile(QStringLiteral("fixture"), modelPath);
    auto service = makeService();

    const TranscriptionResult result =
        RecognitionTest::await(service->transcribe(audio, ModelLibrary::localModel(QStringLiteral("fixture"))));

    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    EXPECT_EQ(service->loadedModelName(), QStringLiteral("fixture"));
    const auto calls = m_whisper.fullCalls();
    ASSERT_EQ(calls.size(), 1u);
    // jfk.wav holds 176,000 samples; trimming may take a little of its quiet tail, a wrong rate would triple it.
    EXPECT_GT(calls[0].samples.size(), 160000u);
    EXPECT_LE(calls[0].samples.size(), 176000u + 1000u);
    const float peak = std::abs(*std::max_element(calls[0].samples.begin(), calls[0].samples.end(),
                                                  [](float a, float b) { return std::abs(a) < std::abs(b); }));
    EXPECT_GT(peak, 0.1f) << "the speech must arrive at its level, not averaged or scaled away";
    EXPECT_LE(peak, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Forms, LocalTranscriptionFileForms, ::testing::ValuesIn(kFileForms),
                         [](const auto& test) { return std::string(test.param.name); });

struct BrokenModel {
    const char* name;
    QByteArray (*bytes)(const QByteArray& realModel, const QByteArray& speech);
};

// The fixture model followed by one tensor record whose data stops 32 bytes short.
QByteArray withCutTensor(const QByteArray& model) {
    QByteArray bytes = model;
    auto append32 = [&bytes](qint32 value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    append32(1);  // dimensions
    append32(1);  // name length
    append32(0);  // f32
    append32(10);
    bytes.append('x');
    bytes.append(QByteArray(8, '\0'));
    return bytes;
}

const BrokenModel kBrokenModels[] = {
    // whisper.cpp itself loads this one and only fails (or throws) once decoding starts.
    {"TruncatedModel", [](const QByteArray& model, const QByteArray&) { return model.left(model.size() / 2); }},
    {"LastTensorCutShort", [](const QByteArray& model, const QByteArray&) { return withCutTensor(model); }},
    {"HeaderOnly", [](const QByteArray& model, const QByteArray&) { return model.left(64); }},
    {"AudioFileNamedBin", [](const QByteArray&, const QByteArray& speech) { return speech; }},
    {"EmptyFile", [](const QByteArray&, const QByteArray&) { return QByteArray(); }},
};

void PrintTo(const BrokenModel& model, std::ostream* out) {
    *out << model.name;
}

class LocalTranscriptionBrokenModels : public LocalTranscriptionServiceTest,
                                       public ::testing::WithParamInterface<BrokenModel> {};

TEST_P(LocalTranscriptionBrokenModels, FailToLoadAndAreTriedAgainNextTime) {
    ASSERT_FIXTURE(modelPath, "speech/for-tests-ggml-tiny.en.bin");
    ASSERT_FIXTURE(speechPath, "speech/jfk.wav");
    QFile model(modelPath);
    QFile speech(speechPath);
    ASSERT_TRUE(model.open(QIODevice::ReadOnly) && speech.open(QIODevice::ReadOnly));
    m_library.addModelBytes(QStringLiteral("broken"), GetParam().bytes(model.readAll(), speech.readAll()));
    auto service = makeService();
    const TranscriptionModel broken = ModelLibrary::localModel(QStringLiteral("broken"));

    const TranscriptionResult result = RecognitionTest::await(service->transcribe(speechPath, broken));

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), TranscriptionError::modelLoadFailed);
    EXPECT_EQ(service->loadedModelName(), std::nullopt);
    EXPECT_EQ(m_whisper.count("full"), 0);

    // Repaired in place: the failed load was not remembered, so the next request loads again.
    m_library.addModelFile(QStringLiteral("broken"), modelPath);
    RecognitionTest::await(service->ensureModelLoaded(broken));
    EXPECT_EQ(service->loadedModelName(), QStringLiteral("broken"));
}

INSTANTIATE_TEST_SUITE_P(Files, LocalTranscriptionBrokenModels, ::testing::ValuesIn(kBrokenModels),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LocalTranscriptionServiceTest, SizeCapRefusesOneByteOverTwentyMillionAfterLoadingTheModel) {
    ASSERT_FIXTURE(modelPath, "speech/for-tests-ggml-tiny.en.bin");
    m_library.addModelFile(QStringLiteral("fixture"), modelPath);
    auto service = makeService();
    const TranscriptionModel model = ModelLibrary::localModel(QStringLiteral("fixture"));

    // Neither file is audio: only the cap decides which error comes back, and nothing is decoded.
    const QString atCap = workFile(QStringLiteral("at-cap.wav"));
    const QString overCap = workFile(QStringLiteral("over-cap.wav"));
    for (const auto& [path, size] : {std::pair{atCap, LocalTranscriptionService::kMaxAudioFileBytes},
                                     std::pair{overCap, LocalTranscriptionService::kMaxAudioFileBytes + 1}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }

    const TranscriptionResult over = RecognitionTest::await(service->transcribe(overCap, model));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), TranscriptionError::audioTooLarge);
    EXPECT_EQ(service->loadedModelName(), QStringLiteral("fixture"));

    const TranscriptionResult at = RecognitionTest::await(service->transcribe(atCap, model));
    ASSERT_FALSE(at.ok());
    EXPECT_EQ(at.error(), TranscriptionError::transcriptionFailed);
    EXPECT_EQ(m_whisper.count("full"), 0);
    EXPECT_EQ(m_whisper.count("init"), 1) << "the loaded model stays loaded across refusals";
}

TEST_F(LocalTranscriptionServiceTest, SwapsModelsReleasingTheOldOneAndReusesTheLoadedOne) {
    ASSERT_FIXTURE(englishModel, "speech/for-tests-ggml-tiny.en.bin");
    ASSERT_FIXTURE(multilingualModel, "speech/for-tests-ggml-tiny.bin");
    m_library.addModelFile(QStringLiteral("model-a"), englishModel);
    m_library.addModelFile(QStringLiteral("model-b"), multilingualModel);
    // Silence through the gate: the passes load and swap models but decode nothing.
    auto service = makeService(true);
    const QString speechPath = workFile(QStringLiteral("silence.wav"));
    RecognitionTest::writeWav(speechPath, std::vector<float>(kRate, 0.0f), kRate, 1);

    ASSERT_TRUE(
        RecognitionTest::await(service->transcribe(speechPath, ModelLibrary::localModel(QStringLiteral("model-a")))));
    ASSERT_TRUE(
        RecognitionTest::await(service->transcribe(speechPath, ModelLibrary::localModel(QStringLiteral("model-a")))));
    EXPECT_EQ(m_whisper.count("init"), 1);

    ASSERT_TRUE(
        RecognitionTest::await(service->transcribe(speechPath, ModelLibrary::localModel(QStringLiteral("model-b")))));
    EXPECT_EQ(service->loadedModelName(), QStringLiteral("model-b"));
    EXPECT_EQ(m_whisper.count("init"), 2);
    EXPECT_EQ(m_whisper.count("free"), 1) << "model A is freed before model B loads";
    const std::vector<std::string> calls = m_whisper.calls();
    const auto firstFree = std::find(calls.begin(), calls.end(), "free") - calls.begin();
    const auto lastInit = calls.rend() - std::find(calls.rbegin(), calls.rend(), "init") - 1;
    EXPECT_LT(firstFree, lastInit);
}

TEST_F(LocalTranscriptionServiceTest, RefusesModelsItCannotRunWithoutTouchingTheLoadedOne) {
    ASSERT_FIXTURE(speechPath, "speech/jfk.wav");
    auto service = makeService();
    const TranscriptionModel systemEngine = PredefinedModels::predefinedModels().front();
    const TranscriptionModel notDownloaded = ModelLibrary::localModel(QStringLiteral("ggml-large-v3"));

    for (const TranscriptionModel& model : {systemEngine, notDownloaded}) {
        const TranscriptionResult result = RecognitionTest::await(service->transcribe(speechPath, model));
        ASSERT_FALSE(result.ok()) << model.name().toStdString();
        EXPECT_EQ(result.error(), TranscriptionError::modelLoadFailed);
        RecognitionTest::await(service->ensureModelLoaded(model));
        RecognitionTest::await(service->warmUp(model));
    }
    EXPECT_EQ(service->loadedModelName(), std::nullopt);
    EXPECT_TRUE(m_whisper.calls().empty());
}

TEST_F(LocalTranscriptionServiceTest, PreloadAndWarmUpLoadOnceAndDecodeOneSecondOfSilence) {
    ASSERT_FIXTURE(modelPath, "speech/for-tests-ggml-tiny.en.bin");
    m_library.addModelFile(QStringLiteral("fixture"), modelPath);
    auto service = makeService();
    const TranscriptionModel model = ModelLibrary::localModel(QStringLiteral("fixture"));

    RecognitionTest::await(service->ensureModelLoaded(model));
    EXPECT_EQ(service->loadedModelName(), QStringLiteral("fixture"));
    m_whisper.skipEncoding(true);  // the warm-up ignores the outcome of its pass
    RecognitionTest::await(service->warmUp(model));

    EXPECT_EQ(m_whisper.count("init"), 1);
    const auto calls = m_whisper.fullCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].samples, std::vector<float>(kRate, 0.0f));
}

// Every transcription in `results` succeeded, and the passes of whisper.cpp that decoded speech got the
// whole of jfk.wav (176,000 samples, less a little quiet tail): one each. The test models decode to no
// words, so the recording reaching the library whole is what shows nothing of it was lost.
void expectWholeRecordingTranscribed(const std::vector<TranscriptionResult>& results,
                                     const std::vector<RecordingWhisperApi::FullCall>& calls) {
    for (const TranscriptionResult& result : results) {
        ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    }
    const auto speechPasses = std::count_if(calls.begin(), calls.end(), [](const auto& call) {
        return call.samples.size() > 160000u && call.samples.size() <= 176000u;
    });
    EXPECT_EQ(speechPasses, static_cast<std::ptrdiff_t>(results.size()));
}

// Two requests for one model, the second made while the first one's load is still on its way, as at a key
// press (warm-up, preparation) followed by the dictation's transcription.
enum class Request { preload, warmUp, transcription };

struct OverlappingRequests {
    const char* name;
    Request first;
    Request second;
};

const OverlappingRequests kOverlappingRequests[] = {
    {"PreloadThenTranscription", Request::preload, Request::transcription},
    {"WarmUpThenTranscription", Request::warmUp, Request::transcription},
    {"TranscriptionThenPreload", Request::transcription, Request::preload},
    {"TwoTranscriptions", Request::transcription, Request::transcription},
};

void PrintTo(const OverlappingRequests& requests, std::ostream* out) {
    *out << requests.name;
}

class LocalTranscriptionOverlappingRequests : public LocalTranscriptionServiceTest,
                                              public ::testing::WithParamInterface<OverlappingRequests> {};

TEST_P(LocalTranscriptionOverlappingRequests, ShareOneLoadAndTranscribeAsAlone) {
    ASSERT_FIXTURE(modelPath, "speech/for-tests-ggml-tiny.en.bin");
    ASSERT_FIXTURE(speechPath, "speech/jfk.wav");
    m_library.addModelFile(QStringLiteral("fixture"), modelPath);
    auto service = makeService();
    const TranscriptionModel model = ModelLibrary::localModel(QStringLiteral("fixture"));

    // Both start before the event loop runs again: the first one's load is certainly still under way.
    std::vector<QCoro::Task<>> requests;
    std::vector<TranscriptionResult> results;
    for (const Request request : {GetParam().first, GetParam().second}) {
        switch (request) {
        case Request::preload:
            requests.push_back(service->ensureModelLoaded(model));
            break;
        case Request::warmUp:
            requests.push_back(service->warmUp(model));
            break;
        case Request::transcription:
            requests.push_back([](LocalTranscriptionService& engine, QString audio, TranscriptionModel chosen,
                                  std::vector<TranscriptionResult>& out) -> QCoro::Task<> {
                out.push_back(co_await engine.transcribe(audio, chosen));
            }(*service, speechPath, model, results));
            break;
        }
    }
    for (QCoro::Task<>& request : requests) {
        RecognitionTest::await(std::move(request));
    }

    EXPECT_EQ(m_whisper.count("init"), 1) << "one load serves both requests";
    EXPECT_EQ(m_whisper.count("free"), 0);
    EXPECT_EQ(service->loadedModelName(), QStringLiteral("fixture"));
    ASSERT_FALSE(results.empty());
    expectWholeRecordingTranscribed(results, m_whisper.fullCalls());
}

INSTANTIATE_TEST_SUITE_P(Requests, LocalTranscriptionOverlappingRequests, ::testing::ValuesIn(kOverlappingRequests),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LocalTranscriptionServiceTest, TranscriptionsWaitingOnAFailedPreloadLoadOnceByThemselves) {
    ASSERT_FIXTURE(modelPath, "speech/for-tests-ggml-tiny.en.bin");
    ASSERT_FIXTURE(speechPath, "speech/jfk.wav");
    // The pre-load finds a damaged file; by the time it has failed the file has been replaced by a good
    // one (a finished re-download), which the waiting dictations must use rather than give up.
    const QString damaged = workFile(QStringLiteral("damaged.bin"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, 'x'));
    }
    QString current = damaged;
    auto service = makeService(false, [&current](const QString&) { return std::optional<QString>(current); });
    const TranscriptionModel model = ModelLibrary::localModel(QStringLiteral("fixture"));
    m_whisper.skipEncoding(true);  // what each pass is given is what counts

    QCoro::Task<> preload = service->ensureModelLoaded(model);
    current = modelPath;
    std::vector<TranscriptionResult> results;
    auto transcribe = [](LocalTranscriptionService& engine, QString audio, TranscriptionModel chosen,
                         std::vector<TranscriptionResult>& out) -> QCoro::Task<> {
        out.push_back(co_await engine.transcribe(audio, chosen));
    };
    QCoro::Task<> first = transcribe(*service, speechPath, model, results);
    QCoro::Task<> second = transcribe(*service, speechPath, model, results);
    RecognitionTest::await(std::move(preload));
    RecognitionTest::await(std::move(first));
    RecognitionTest::await(std::move(second));

    ASSERT_EQ(results.size(), 2u);
    expectWholeRecordingTranscribed(results, m_whisper.fullCalls());
    EXPECT_EQ(m_whisper.count("init"), 1) << "the damaged file never reaches the library; the retry is shared";
    EXPECT_EQ(service->loadedModelName(), QStringLiteral("fixture"));
}

// The service going away while a dictation is on its way, as when the app quits during recognition: the
// destruction stops the library's work and waits for it, and the dictation's coroutine, which answers
// later through the event loop, ends in a failure without touching the service.
struct GoneMidway {
    const char* name;
    bool decoding;  // false: the model is still loading
    TranscriptionError expected;
};

const GoneMidway kGoneMidway[] = {
    {"WhileTheModelLoads", false, TranscriptionError::modelLoadFailed},
    {"MidDecode", true, TranscriptionError::whisperCoreFailed},
};

void PrintTo(const GoneMidway& when, std::ostream* out) {
    *out << when.name;
}

class LocalTranscriptionGoneMidway : public LocalTranscriptionServiceTest,
                                     public ::testing::WithParamInterface<GoneMidway> {};

TEST_P(LocalTranscriptionGoneMidway, StopsTheLibraryAndTheLateAnswerIsAFailure) {
    ASSERT_FIXTURE(modelPath, "speech/for-tests-ggml-tiny.en.bin");
    ASSERT_FIXTURE(speechPath, "speech/jfk.wav");
    m_library.addModelFile(QStringLiteral("fixture"), modelPath);
    auto service = makeService();
    const TranscriptionModel model = ModelLibrary::localModel(QStringLiteral("fixture"));

    std::optional<TranscriptionResult> result;
    QCoro::Task<> dictation = [](LocalTranscriptionService& engine, QString audio, TranscriptionModel chosen,
                                 std::optional<TranscriptionResult>& out) -> QCoro::Task<> {
        out.emplace(co_await engine.transcribe(audio, chosen));
    }(*service, speechPath, model, result);
    if (GetParam().decoding) {
        // Left alone, this pass of the weightless model over eleven seconds on one thread decodes for long.
        ASSERT_TRUE(eventually([&] { return m_whisper.count("full") == 1; }, 60s));
    }
    service.reset();
    RecognitionTest::await(std::move(dictation));

    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->ok()) << "an aborted pass is never a transcript";
    EXPECT_EQ(result->error().error, GetParam().expected);
    EXPECT_EQ(m_whisper.count("full"), GetParam().decoding ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(When, LocalTranscriptionGoneMidway, ::testing::ValuesIn(kGoneMidway),
                         [](const auto& test) { return std::string(test.param.name); });

// Unset, the prompt is the one the settings page shows for an unset key (the start-up registers the same
// default); a prompt the user emptied stays empty, and the decoder then starts without one.
TEST_F(LocalTranscriptionServiceTest, PromptIsTheStoredTextOrTheSettingsDefaultWhenUnset) {
    ASSERT_FIXTURE(modelPath, "speech/for-tests-ggml-tiny.en.bin");
    ASSERT_FIXTURE(speechPath, "speech/jfk.wav");
    m_library.addModelFile(QStringLiteral("fixture"), modelPath);
    auto service = makeService();
    const TranscriptionModel model = ModelLibrary::localModel(QStringLiteral("fixture"));
    // The library stops each pass at once: a failed decode is what the engine reports, and the prompt
    // was already handed over.
    m_whisper.abortPasses(true);

    for (const char* prompt : {static_cast<const char*>(nullptr), "Quelvox, Kubernetes.", ""}) {
        if (prompt) {
            m_defaults->setString(QStringLiteral("TranscriptionPrompt"), QString::fromUtf8(prompt));
        }
        const TranscriptionResult result = RecognitionTest::await(service->transcribe(speechPath, model));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), TranscriptionError::whisperCoreFailed);
        EXPECT_EQ(service->loadedModelName(), QStringLiteral("fixture")) << "a failed decode keeps the model";
    }

    const auto calls = m_whisper.fullCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].initialPrompt, std::string("Proper punctuation and capitalization."));
    EXPECT_EQ(calls[1].initialPrompt, std::string("Quelvox, Kubernetes."));
    EXPECT_EQ(calls[2].initialPrompt, std::string());
}

// Speech (a loud tone) for `speechSeconds`, then silence for `silenceSeconds`.
std::vector<float> speechThenSilence(double speechSeconds, double silenceSeconds, int rate = kRate) {
    std::vector<float> samples(static_cast<std::size_t>(std::lround((speechSeconds + silenceSeconds) * rate)), 0.0f);
    const auto speech = static_cast<std::size_t>(std::lround(speechSeconds * rate));
    for (std::size_t i = 0; i < speech; ++i) {
        samples[i] = 0.3f * std::sin(2.0f * 3.14159265f * 220.0f * static_cast<float>(i) / static_cast<float>(rate));
    }
    return samples;
}

TEST(TrimTrailingSilence, CutsTheQuietTailKeeping150msAfterTheLastSpeechWindow) {
    struct Case {
        const char* what;
        std::vector<float> samples;
        int rate;
        std::size_t expected;
    };
    const Case cases[] = {
        {"0.3 s of silence after speech loses 150 ms", speechThenSilence(2.0, 0.3), kRate, 36800 - 2400},
        {"a long quiet tail is cut to 150 ms", speechThenSilence(1.0, 4.0), kRate, 16000 + 2400},
        {"speech up to the end stays whole", speechThenSilence(2.0, 0.0), kRate, 32000},
        {"silence shorter than the kept tail stays", speechThenSilence(2.0, 0.1), kRate, 33600},
        {"0.5 s recordings are never trimmed", speechThenSilence(0.1, 0.4), kRate, 8000},
        {"nor anything up to 8,800 samples", speechThenSilence(0.1, 0.45), kRate, 8800},
        {"quiet from 0.5 s to the end stays whole", speechThenSilence(0.4, 3.0), kRate, 54400},
        {"silence all through stays whole", std::vector<float>(48000, 0.0f), kRate, 48000},
        {"windows follow the rate", speechThenSilence(2.0, 0.3, 48000), 48000, 110400 - 7200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalTranscriptionService::trimTrailingSilence(c.samples, c.rate).size(), c.expected) << c.what;
    }
}

TEST(TrimTrailingSilence, KeepsTheSamplesItKeepsUntouched) {
    const std::vector<float> samples = speechThenSilence(1.0, 1.0);
    const std::vector<float> trimmed = LocalTranscriptionService::trimTrailingSilence(samples, kRate);
    ASSERT_LT(trimmed.size(), samples.size());
    EXPECT_TRUE(std::equal(trimmed.begin(), trimmed.end(), samples.begin()));
}

}  // namespace
