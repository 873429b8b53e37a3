// The warm-up after a download: which models it runs for, one at a time per model, and how it ends.
#include "RecognitionTestSupport.h"
#include "recognition/LocalTranscriptionService.h"
#include "recognition/PredefinedModels.h"
#include "recognition/WhisperModelWarmupCoordinator.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using RecognitionTest::ModelLibrary;

namespace {

LocalModel catalogueModel(const char* name) {
    const LocalModel* large = PredefinedModels::predefinedModels()[1].asLocalModel();
    LocalModel model = large ? *large : LocalModel{};
    model.name = QString::fromLatin1(name);
    return model;
}

class WarmupTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecognitionTest::isolateStandardDefaults();
        ASSERT_TRUE(m_work.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_work.filePath(QStringLiteral("defaults.json")));
        LocalTranscriptionService::Options options;
        options.defaults = m_defaults.get();
        options.context.resources = BundleResources({Fixtures::sileroFolder()});
        options.context.processorCount = 3;
        m_service = std::make_unique<LocalTranscriptionService>(m_library.modelsDirectory(),
                                                                m_library.state().modelFileLookup(), options);
    }

    // Runs the event loop until no warm-up is left.
    static void waitUntilIdle(WhisperModelWarmupCoordinator& coordinator) {
        QElapsedTimer waited;
        waited.start();
        while (!coordinator.warmingModels().isEmpty() && waited.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        ASSERT_TRUE(coordinator.warmingModels().isEmpty()) << "warm-up did not end";
    }

    QTemporaryDir m_work;
    std::unique_ptr<UserDefaults> m_defaults;
    ModelLibrary m_library;
    std::unique_ptr<LocalTranscriptionService> m_service;
};

TEST_F(WarmupTest, RunsOneTranscriptionOfTheClipThatLoadsTheModel) {
    ASSERT_FIXTURE(modelPath, "speech/for-tests-ggml-tiny.en.bin");
    m_library.addModelFile(QStringLiteral("ggml-large-v3-turbo"), modelPath);
    WhisperModelWarmupCoordinator coordinator;
    RecognitionTest::LogCapture log(QStringLiteral("com.quelvox.app.ModelWarmup"));

    coordinator.scheduleWarmup(catalogueModel("ggml-large-v3-turbo"), *m_service);
    EXPECT_EQ(coordinator.warmingModels(), QSet<QString>{QStringLiteral("ggml-large-v3-turbo")});
    coordinator.scheduleWarmup(catalogueModel("ggml-large-v3-turbo"), *m_service);
    EXPECT_EQ(log.count(QStringLiteral("Warmup already in progress for:")), 1);
    EXPECT_EQ(m_service->loadedModelName(), std::nullopt) << "scheduling returns before any work";

    waitUntilIdle(coordinator);
    EXPECT_EQ(m_service->loadedModelName(), QStringLiteral("ggml-large-v3-turbo"));
    EXPECT_EQ(log.count(QStringLiteral("Starting warmup transcription for:")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Warmup complete for ggml-large-v3-turbo in ")), 1)
        << log.lines().join('\n').toStdString();

    // Over, so it may be scheduled again.
    coordinator.scheduleWarmup(catalogueModel("ggml-large-v3-turbo"), *m_service);
    EXPECT_FALSE(coordinator.warmingModels().isEmpty());
    waitUntilIdle(coordinator);
}

TEST_F(WarmupTest, SkipsQuantisedAndSystemModelsWithoutScheduling) {
    WhisperModelWarmupCoordinator coordinator;
    RecognitionTest::LogCapture log(QStringLiteral("com.quelvox.app.ModelWarmup"));
    LocalModel system = catalogueModel("apple-speech");
    system.provider = ModelProvider::nativeApple;

    for (const char* quantised : {"ggml-large-v3-turbo-q5_0", "ggml-base-q8_0", "q5-anything"}) {
        coordinator.scheduleWarmup(catalogueModel(quantised), *m_service);
    }
    coordinator.scheduleWarmup(system, *m_service);

    EXPECT_TRUE(coordinator.warmingModels().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("Skipping warmup for quantized model:")), 3);
    EXPECT_EQ(log.lines().size(), 3) << "the system engine's model is passed over silently";
}

TEST_F(WarmupTest, FailedWarmUpsEndInALogLineAndFreeTheName) {
    struct Case {
        const char* what;
        QStringList resourceFolders;
        const char* logged;
    };
    const Case cases[] = {
        {"no clip", {m_work.path()}, "Warmup audio file not found in bundle"},
        {"no model file", BundleResources::application().folders(), "Warmup transcription failed for ggml-large-v3: "},
    };
    for (const Case& c : cases) {
        WhisperModelWarmupCoordinator coordinator{BundleResources(c.resourceFolders)};
        RecognitionTest::LogCapture log(QStringLiteral("com.quelvox.app.ModelWarmup"));
        coordinator.scheduleWarmup(catalogueModel("ggml-large-v3"), *m_service);
        waitUntilIdle(coordinator);
        EXPECT_EQ(log.count(QString::fromLatin1(c.logged)), 1) << c.what << '\n'
                                                               << log.lines().join('\n').toStdString();
        EXPECT_TRUE(coordinator.warmingModels().isEmpty()) << c.what;
    }
}

TEST_F(WarmupTest, ClipIsOneOfTheShippedCueSounds) {
    const std::optional<QString> clip =
        BundleResources::application().path(QStringLiteral("tap-hi"), QStringLiteral("wav"));
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->endsWith(QStringLiteral("sounds/tap-hi.wav"))) << clip->toStdString();
}

}  // namespace
