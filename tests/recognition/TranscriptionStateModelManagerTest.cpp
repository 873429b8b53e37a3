// The controller's model library over a private models folder: listing, merging with the catalogue, the
// start-up choice and selection.
#include "RecognitionTestSupport.h"
#include "core/AppNotifications.h"
#include "platform/base/NotificationCenter.h"
#include "recognition/PredefinedModels.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using RecognitionTest::ModelLibrary;

namespace {

const QString kSelectedKey = QStringLiteral("SelectedTranscriptionModel");

class ModelManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecognitionTest::isolateStandardDefaults();
        UserDefaults::standard().remove(kSelectedKey);
        m_library = std::make_unique<ModelLibrary>();
        NotificationCenter::defaultCenter().addObserver(
            AppNotifications::didChangeModel, &m_observer, [this](const Notification& notification) {
                m_announced.append(AppNotifications::changedModelName(notification).value_or(QStringLiteral("?")));
            });
    }
    void TearDown() override { UserDefaults::standard().remove(kSelectedKey); }

    TranscriptionState& state() { return m_library->state(); }

    void touch(const QString& name) {
        QFile file(QDir(m_library->modelsDirectory()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    QStringList names(const QList<TranscriptionModel>& models) const {
        QStringList result;
        for (const TranscriptionModel& model : models) {
            result << model.name();
        }
        return result;
    }
    QStringList fileNames() const {
        QStringList result;
        for (const WhisperModel& model : m_library->state().availableModels()) {
            result << model.name;
        }
        result.sort();
        return result;
    }
    // The launch: the controller lists the models and picks the current one as it is made.
    void start() { m_library->relaunch(); }

    std::unique_ptr<ModelLibrary> m_library;
    QObject m_observer;
    QStringList m_announced;
};

const QStringList kCatalogue = {QStringLiteral("apple-speech"), QStringLiteral("ggml-large-v3"),
                                QStringLiteral("ggml-large-v3-turbo"), QStringLiteral("ggml-large-v3-turbo-q5_0")};

TEST_F(ModelManagerTest, ModelsFolderLivesUnderTheDataHomeAndExists) {
    EXPECT_TRUE(m_library->modelsDirectory().endsWith(QStringLiteral("/com.quelvox.app/WhisperModels")));
    EXPECT_TRUE(QDir(m_library->modelsDirectory()).exists());
}

TEST_F(ModelManagerTest, EmptyFolderGivesExactlyTheCatalogue) {
    start();
    EXPECT_TRUE(state().availableModels().isEmpty());
    EXPECT_EQ(names(state().allAvailableModels()), kCatalogue);
}

TEST_F(ModelManagerTest, ListsOnlyDotBinFilesAndAddsUnknownOnesAsImported) {
    for (const char* name :
         {"my-model.bin", "ggml-large-v3-turbo.bin", ".hidden.bin", "model.BIN", "ggml-large-v3-encoder.mlmodelc.zip",
          "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "notes.txt"}) {
        touch(QString::fromLatin1(name));
    }
    ASSERT_TRUE(QDir(m_library->modelsDirectory()).mkpath(QStringLiteral("ggml-large-v3-encoder.mlmodelc")));

    start();

    EXPECT_EQ(fileNames(), (QStringList{QStringLiteral(".hidden"), QStringLiteral("ggml-large-v3-turbo"),
                                        QStringLiteral("my-model")}));
    for (const WhisperModel& file : state().availableModels()) {
        EXPECT_EQ(file.url, QDir(m_library->modelsDirectory()).filePath(file.name + QStringLiteral(".bin")));
        EXPECT_EQ(file.coreMLEncoderURL, std::nullopt);
    }
    const QList<TranscriptionModel>& all = state().allAvailableModels();
    ASSERT_EQ(all.size(), 6) << names(all).join(',').toStdString();
    EXPECT_EQ(names(all).mid(0, 4), kCatalogue) << "the catalogue names the Fast model's file: no second entry";
    for (const TranscriptionModel& model : all.mid(4)) {
        const ImportedLocalModel* imported = model.asImportedLocalModel();
        ASSERT_NE(imported, nullptr);
        EXPECT_EQ(imported->displayName, imported->name);
        EXPECT_EQ(imported->description, QStringLiteral("Imported local model"));
    }
    EXPECT_TRUE(names(all).contains(QStringLiteral("my-model")));
}

TEST_F(ModelManagerTest, EveryListingMakesFreshRecords) {
    touch(QStringLiteral("my-model.bin"));
    state().loadAvailableModels();
    const QUuid first = state().availableModels().value(0).id;
    state().loadAvailableModels();
    ASSERT_EQ(state().availableModels().size(), 1);
    EXPECT_NE(state().availableModels()[0].id, first);
}

TEST_F(ModelManagerTest, UnreadableFolderKeepsThePreviousList) {
    touch(QStringLiteral("my-model.bin"));
    state().loadAvailableModels();
    ASSERT_TRUE(QDir(m_library->modelsDirectory()).removeRecursively());
    state().loadAvailableModels();
    EXPECT_EQ(fileNames(), QStringList{QStringLiteral("my-model")});
}

TEST_F(ModelManagerTest, FirstStartPicksTheMachineDefaultWithoutStoringOrAnnouncing) {
    start();
    ASSERT_TRUE(state().currentTranscriptionModel());
    EXPECT_EQ(state().currentTranscriptionModel()->name(), PredefinedModels::defaultModelName());
    EXPECT_FALSE(UserDefaults::standard().contains(kSelectedKey));
    EXPECT_TRUE(m_announced.isEmpty());
    EXPECT_FALSE(state().isModelLoaded());
}

TEST_F(ModelManagerTest, StoredChoiceWinsEvenWhenItsFileIsMissingAndUnknownNamesFallBack) {
    struct Case {
        const char* stored;
        QString expected;
    };
    const Case cases[] = {
        {"ggml-large-v3", QStringLiteral("ggml-large-v3")},  // catalogue model, not downloaded
        {"apple-speech", QStringLiteral("apple-speech")},
        {"removed-import", PredefinedModels::defaultModelName()},
    };
    for (const Case& c : cases) {
        UserDefaults::standard().setString(kSelectedKey, QString::fromLatin1(c.stored));
        m_library = std::make_unique<ModelLibrary>();  // a fresh start has no current model yet
        start();
        ASSERT_TRUE(state().currentTranscriptionModel()) << c.stored;
        EXPECT_EQ(state().currentTranscriptionModel()->name(), c.expected) << c.stored;
        EXPECT_EQ(UserDefaults::standard().string(kSelectedKey), QString::fromLatin1(c.stored))
            << "the start-up choice stores nothing";
    }
    EXPECT_TRUE(m_announced.isEmpty());
}

TEST_F(ModelManagerTest, SelectingStoresAnnouncesAndMarksTheSystemEngineLoaded) {
    touch(QStringLiteral("my-model.bin"));
    start();

    ASSERT_FALSE(state().allAvailableModels().isEmpty()) << "no model is listed";
    state().setDefaultTranscriptionModel(state().allAvailableModels().last());
    EXPECT_EQ(UserDefaults::standard().string(kSelectedKey), QStringLiteral("my-model"));
    EXPECT_FALSE(state().isModelLoaded()) << "loading a whisper.cpp model is the engine's business";

    state().setDefaultTranscriptionModel(PredefinedModels::predefinedModels().front());
    EXPECT_EQ(state().currentTranscriptionModel()->name(), QStringLiteral("apple-speech"));
    EXPECT_EQ(UserDefaults::standard().string(kSelectedKey), QStringLiteral("apple-speech"));
    EXPECT_TRUE(state().isModelLoaded());
    EXPECT_EQ(state().loadedLocalModel(), std::nullopt);

    EXPECT_EQ(m_announced, (QStringList{QStringLiteral("my-model"), QStringLiteral("apple-speech")}))
        << "announced by name, not display name";
}

TEST_F(ModelManagerTest, RefreshReselectsTheCurrentModelByNameOrLeavesItAlone) {
    touch(QStringLiteral("my-model.bin"));
    state().loadAvailableModels();
    state().setDefaultTranscriptionModel(ImportedLocalModel::forFile(QStringLiteral("my-model")));
    m_announced.clear();
    state().refreshAllAvailableModels();
    EXPECT_EQ(m_announced, QStringList{QStringLiteral("my-model")});
    EXPECT_NE(state().currentTranscriptionModel()->asImportedLocalModel(), nullptr);

    // A current model that left the list stays current, unannounced.
    QFile::remove(QDir(m_library->modelsDirectory()).filePath(QStringLiteral("my-model.bin")));
    state().loadAvailableModels();
    m_announced.clear();
    state().refreshAllAvailableModels();
    EXPECT_TRUE(m_announced.isEmpty());
    EXPECT_EQ(state().currentTranscriptionModel()->name(), QStringLiteral("my-model"));
}

}  // namespace
