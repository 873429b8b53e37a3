// The registry sends each request to the engine its model names, makes engines only when needed, and
// passes results and errors through untouched.
#include "RecognitionTestSupport.h"
#include "platform/audio/LiveAudioFeed.h"
#include "recognition/PredefinedModels.h"
#include "recognition/TranscriptionServiceRegistry.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using RecognitionTest::await;
using RecognitionTest::ModelLibrary;

namespace {

// Stands in for the system speech engine, which has its own tests: it answers with a canned result and
// remembers what it was asked.
class CannedSystemEngine : public TranscriptionService {
public:
    explicit CannedSystemEngine(TranscriptionResult answer) : m_answer(std::move(answer)) {}

    QCoro::Task<TranscriptionResult> transcribe(QString audioURL, TranscriptionModel model) override {
        requests.append({audioURL, model.name()});
        co_return m_answer;
    }
    void prepare(const TranscriptionModel& model) override { prepared.append(model.name()); }
    std::shared_ptr<LiveAudioFeed> startLiveTranscription(const QString& audioURL,
                                                          const TranscriptionModel&) override {
        liveRecordings.append(audioURL);
        return feed;
    }

    QList<QPair<QString, QString>> requests;
    QStringList prepared;
    QStringList liveRecordings;
    std::shared_ptr<LiveAudioFeed> feed = std::make_shared<LiveAudioFeed>(16);

private:
    TranscriptionResult m_answer;
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecognitionTest::isolateStandardDefaults();
        ASSERT_TRUE(m_work.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_work.filePath(QStringLiteral("defaults.json")));
    }

    std::unique_ptr<TranscriptionServiceRegistry> makeRegistry(TranscriptionResult systemAnswer) {
        LocalTranscriptionService::Options local;
        local.defaults = m_defaults.get();
        local.context.resources = BundleResources({Fixtures::sileroFolder()});  // the gate keeps silent clips cheap
        local.context.processorCount = 3;
        return std::make_unique<TranscriptionServiceRegistry>(
            m_library.state().modelFileLookup(), m_library.modelsDirectory(),
            [this, systemAnswer] {
                ++m_systemEnginesMade;
                auto engine = std::make_unique<CannedSystemEngine>(systemAnswer);
                m_systemEngine = engine.get();
                return engine;
            },
            local);
    }

    QString silentClip() {
        const QString path = m_work.filePath(QStringLiteral("silence.wav"));
        RecognitionTest::writeWav(path, std::vector<float>(16000, 0.0f), 16000, 1);
        return path;
    }

    QTemporaryDir m_work;
    std::unique_ptr<UserDefaults> m_defaults;
    ModelLibrary m_library;
    int m_systemEnginesMade = 0;
    CannedSystemEngine* m_systemEngine = nullptr;
};

TEST_F(RegistryTest, SystemModelGoesToTheSystemEngineAndNeverMakesTheLocalOne) {
    auto registry = makeRegistry(QStringLiteral(" hello there"));
    const TranscriptionModel system = PredefinedModels::predefinedModels().front();

    // Unlike the platform service it stands in for, the system engine costs a load: preparing has it load.
    await(registry->prepareForTranscription(system));
    EXPECT_EQ(m_systemEnginesMade, 1);
    EXPECT_EQ(m_systemEngine->prepared, QStringList{QStringLiteral("apple-speech")});
    EXPECT_FALSE(registry->hasLocalTranscriptionService());
    EXPECT_EQ(registry->startLiveTranscription(QStringLiteral("/rec/a.wav"), system), m_systemEngine->feed);
    EXPECT_EQ(m_systemEngine->liveRecordings, QStringList{QStringLiteral("/rec/a.wav")});

    const TranscriptionResult result = await(registry->transcribe(QStringLiteral("/rec/a.wav"), system));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), QStringLiteral(" hello there")) << "text passes through untrimmed";
    ASSERT_NE(m_systemEngine, nullptr);
    EXPECT_EQ(m_systemEngine->requests,
              (QList<QPair<QString, QString>>{{QStringLiteral("/rec/a.wav"), QStringLiteral("apple-speech")}}));
    EXPECT_FALSE(registry->hasLocalTranscriptionService());

    await(registry->transcribe(QStringLiteral("/rec/b.wav"), system));
    EXPECT_EQ(m_systemEnginesMade, 1) << "made once, then kept";
}

TEST_F(RegistryTest, SystemEngineErrorsReachTheCallerUnchanged) {
    const TranscriptionFailure failures[] = {
        TranscriptionFailure(TranscriptionError::transcriptionFailed),
        TranscriptionFailure(TranscriptionError::unknownError),
        TranscriptionFailure(TranscriptionError::transcriptionFailed, QStringLiteral("The engine's own words.")),
    };
    for (const TranscriptionFailure& error : failures) {
        m_systemEnginesMade = 0;
        auto registry = makeRegistry(error);
        const TranscriptionResult result =
            await(registry->transcribe(QStringLiteral("/rec/a.wav"), PredefinedModels::predefinedModels().front()));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), error);
    }
}

TEST_F(RegistryTest, LocalModelsMakeTheLocalEngineOnceAndPreloadThroughIt) {
    ASSERT_FIXTURE(modelPath, "speech/for-tests-ggml-tiny.en.bin");
    m_library.addModelFile(QStringLiteral("fixture"), modelPath);
    auto registry = makeRegistry(TranscriptionFailure(TranscriptionError::unknownError));
    const TranscriptionModel model = ModelLibrary::localModel(QStringLiteral("fixture"));

    await(registry->prepareForTranscription(model));
    ASSERT_TRUE(registry->hasLocalTranscriptionService());
    LocalTranscriptionService& local = registry->localTranscriptionService();
    EXPECT_FALSE(registry->startLiveTranscription(silentClip(), model)) << "whisper.cpp decodes the file";
    EXPECT_EQ(local.loadedModelName(), QStringLiteral("fixture"));
    EXPECT_EQ(local.modelsDirectory(), m_library.modelsDirectory());

    const TranscriptionResult result = await(registry->transcribe(silentClip(), model));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), QString());
    EXPECT_EQ(&registry->localTranscriptionService(), &local);
    EXPECT_EQ(m_systemEnginesMade, 0);
}

TEST_F(RegistryTest, LocalEngineErrorsReachTheCallerUnchanged) {
    auto registry = makeRegistry(TranscriptionFailure(TranscriptionError::unknownError));
    const TranscriptionResult result =
        await(registry->transcribe(silentClip(), ModelLibrary::localModel(QStringLiteral("not-downloaded"))));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), TranscriptionError::modelLoadFailed);
    EXPECT_EQ(m_systemEnginesMade, 0);
}

}  // namespace
