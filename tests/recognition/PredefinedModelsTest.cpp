// The built-in catalogue, its language table, the download addresses and the default-model rule.
#include "RecognitionTestSupport.h"
#include "recognition/PredefinedModels.h"

#include <gtest/gtest.h>

namespace {

// The trailing slash matters, because the expected addresses below are this string with a file
// name joined straight on.
const QString kBase = QStringLiteral("https://models.example/owner/whisper.cpp/resolve/main/");

// Pins positions as well as contents. Other tests reach into the catalogue by index, taking the
// front entry as the system engine and index 2 as the turbo model, so reordering it breaks them
// too.
TEST(PredefinedModels, CatalogueListsFourModelsInOrderWithTheirFigures) {
    struct Local {
        const char* name;
        const char* displayName;
        const char* size;
        double speed;
        double accuracy;
        double ramUsage;
    };
    const Local locals[] = {
        {"ggml-large-v3", "Whisper Large", "2.9 GB", 0.3, 0.98, 3.9},
        {"ggml-large-v3-turbo", "Whisper Fast", "1.5 GB", 0.75, 0.97, 1.8},
        {"ggml-large-v3-turbo-q5_0", "Whisper Lite", "547 MB", 0.75, 0.95, 1.0},
    };
    const QList<TranscriptionModel>& catalogue = PredefinedModels::predefinedModels();
    // Fatal on purpose: the lines below index entries 0 to 3, which a shorter list would not have.
    ASSERT_EQ(catalogue.size(), 4);

    // The typed accessor gives a null pointer when the entry is of another kind, so each result is
    // asserted before it is dereferenced.
    const NativeAppleModel* system = catalogue[0].asNativeAppleModel();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->name, QStringLiteral("apple-speech"));
    EXPECT_EQ(catalogue[0].provider(), ModelProvider::nativeApple);
    EXPECT_TRUE(catalogue[0].isMultilingualModel());

    for (int i = 0; i < 3; ++i) {
        // The system engine takes index 0, so local row i sits at i + 1: row 2, the quantised
        // model, is catalogue[3].
        const LocalModel* model = catalogue[i + 1].asLocalModel();
        ASSERT_NE(model, nullptr) << i;
        EXPECT_EQ(model->name, QString::fromLatin1(locals[i].name));
        EXPECT_EQ(model->displayName, QString::fromLatin1(locals[i].displayName));
        EXPECT_EQ(model->size, QString::fromLatin1(locals[i].size));
        EXPECT_DOUBLE_EQ(model->speed, locals[i].speed);
        EXPECT_DOUBLE_EQ(model->accuracy, locals[i].accuracy);
        EXPECT_DOUBLE_EQ(model->ramUsage, locals[i].ramUsage);
        EXPECT_EQ(model->provider, ModelProvider::local);
        EXPECT_TRUE(model->isMultilingualModel);
        // The full language table, 100 languages plus "auto".
        EXPECT_EQ(model->supportedLanguages.size(), 101);
        EXPECT_FALSE(model->description.isEmpty());
    }
    // For catalogue entries the id is the name itself, so either can serve as the lookup key.
    for (const TranscriptionModel& model : catalogue) {
        EXPECT_EQ(model.id(), model.name());
    }
}

TEST(PredefinedModels, LanguageTableHasAutoAndTheHundredLargeV3Languages) {
    const LanguageMap& languages = PredefinedModels::allLanguages();
    EXPECT_EQ(languages.size(), 101);
    const std::pair<const char*, const char*> spotChecks[] = {
        {"auto", "Auto-detect"}, {"nn", "Norwegian Nynorsk"}, {"no", "Norwegian"},      {"jw", "Javanese"},
        {"yue", "Cantonese"},    {"haw", "Hawaiian"},         {"ht", "Haitian Creole"}, {"my", "Myanmar"},
        {"zh", "Chinese"},       {"en", "English"},
    };
    for (const auto& [code, name] : spotChecks) {
        // No expected name is empty, so a code missing from the table cannot pass as a match.
        EXPECT_EQ(languages.value(QString::fromLatin1(code)), QString::fromLatin1(name)) << code;
    }
    EXPECT_FALSE(languages.contains(QStringLiteral("jv"))) << "whisper.cpp calls Javanese \"jw\"";
}

TEST(PredefinedModels, SystemEngineOffersItsElevenLanguagesAndNoAutoDetection) {
    const LanguageMap system = PredefinedModels::getLanguageDictionary(true, ModelProvider::nativeApple);
    // The comparison is ordered and exact. The codes stand in alphabetical order, so a new
    // language has to be inserted at its sorted place, and an "auto" entry would fail the test.
    EXPECT_EQ(system.keys(),
              (QStringList{QStringLiteral("ar"), QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                           QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("ja"), QStringLiteral("ko"),
                           QStringLiteral("pt"), QStringLiteral("yue"), QStringLiteral("zh")}));
    EXPECT_EQ(system.value(QStringLiteral("yue")), QStringLiteral("Cantonese"));
    EXPECT_EQ(PredefinedModels::predefinedModels().front().supportedLanguages(), system);
    // The flag is true in both calls, so the provider alone makes the difference: eleven languages
    // for the system engine, the whole table with "auto" for a local model.
    EXPECT_EQ(PredefinedModels::getLanguageDictionary(true, ModelProvider::local), PredefinedModels::allLanguages());
}

TEST(PredefinedModels, DownloadAddressesFollowTheNameAndSkipQuantisedEncoders) {
    struct Case {
        const char* name;
        const char* encoderArchive;  // null: none
    };
    // A plain name gains "-encoder.mlmodelc.zip" after the base address. Names containing "-q5" or
    // "-q8" give no archive, and "my-q8-model" shows that the marker may stand in the middle of
    // the name.
    const Case cases[] = {
        {"ggml-large-v3", "ggml-large-v3-encoder.mlmodelc.zip"},
        {"ggml-large-v3-turbo", "ggml-large-v3-turbo-encoder.mlmodelc.zip"},
        {"ggml-large-v3-turbo-q5_0", nullptr},
        {"my-q8-model", nullptr},
        {"ggml-base-Q5_0", "ggml-base-Q5_0-encoder.mlmodelc.zip"},  // the test is case-sensitive
    };
    for (const Case& c : cases) {
        WhisperModel file;
        file.name = QString::fromLatin1(c.name);
        const std::optional<QString> archive = file.coreMLZipDownloadURL(kBase);
        if (c.encoderArchive) {
            EXPECT_EQ(archive, kBase + QString::fromLatin1(c.encoderArchive)) << c.name;
        } else {
            // Absence must be a real nullopt; an empty string or a bare base address would fail
            // here.
            EXPECT_EQ(archive, std::nullopt) << c.name;
        }
    }
    // Index 2 is the unquantised turbo entry. Its model file is the name plus ".bin", a different
    // suffix from the encoder archive's.
    const LocalModel* fast = PredefinedModels::predefinedModels()[2].asLocalModel();
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(fast->downloadURL(kBase), kBase + QStringLiteral("ggml-large-v3-turbo.bin"));
}

TEST(PredefinedModels, DefaultModelIsTheBestRankedLocalModelThatFits) {
    struct Case {
        double totalRAMGB;
        const char* expected;
    };
    // The answer does not grow steadily with memory: 8 GB gives the quantised turbo, 16 GB the
    // full turbo, and 32 GB the quantised one again. Changing any speed, accuracy or memory figure
    // in the catalogue can therefore move these rows.
    const Case cases[] = {
        {8, "ggml-large-v3-turbo-q5_0"},  {16, "ggml-large-v3-turbo"},
        {32, "ggml-large-v3-turbo-q5_0"}, {2, "ggml-large-v3-turbo-q5_0"},  // nothing fits: the fallback
        {0, "ggml-large-v3-turbo-q5_0"},                                    // memory unknown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PredefinedModels::defaultModelName(c.totalRAMGB, PredefinedModels::predefinedModels()),
                  QString::fromLatin1(c.expected))
            << c.totalRAMGB << " GB";
    }
}

TEST(PredefinedModels, DefaultModelTieGoesToTheEarlierCatalogueEntry) {
    // Fills in just the name and the three figures that differ between models; everything else
    // keeps its default.
    auto local = [](const char* name, double speed, double accuracy, double ram) {
        LocalModel model;
        model.name = QString::fromLatin1(name);
        model.speed = speed;
        model.accuracy = accuracy;
        model.ramUsage = ram;
        return TranscriptionModel(model);
    };
    // Both entries carry identical figures, so nothing but their position can decide. A ranking
    // that let a later equal score replace the current best would return "second".
    const QList<TranscriptionModel> tied = {local("first", 0.5, 0.9, 1.0), local("second", 0.5, 0.9, 1.0)};
    EXPECT_EQ(PredefinedModels::defaultModelName(32, tied), QStringLiteral("first"));
    // With only the system engine in the list there is no local candidate, even at 32 GB. The
    // fallback name comes back although the list passed in does not contain it, so callers cannot
    // assume the result is one of their entries.
    const QList<TranscriptionModel> none = {PredefinedModels::predefinedModels().front()};
    EXPECT_EQ(PredefinedModels::defaultModelName(32, none), PredefinedModels::kFallbackModelName);
}

TEST(ModelProvider, RawValuesRoundTripAndUnknownTextGivesNone) {
    // Each direction is checked against a literal string, so a spelling changed in both functions
    // at once still fails.
    EXPECT_EQ(modelProviderRawValue(ModelProvider::local), QStringLiteral("local"));
    EXPECT_EQ(modelProviderRawValue(ModelProvider::nativeApple), QStringLiteral("nativeApple"));
    EXPECT_EQ(modelProviderFromRawValue(QStringLiteral("local")), ModelProvider::local);
    EXPECT_EQ(modelProviderFromRawValue(QStringLiteral("nativeApple")), ModelProvider::nativeApple);
    // Covers empty text, a wrong capital, an unknown word, and "apple-speech", which is the system
    // model's name and not its provider's raw value.
    for (const char* unknown : {"", "Local", "cloud", "apple-speech"}) {
        EXPECT_EQ(modelProviderFromRawValue(QString::fromLatin1(unknown)), std::nullopt) << unknown;
    }
}

TEST(ImportedLocalModel, IsNamedAfterItsFileWithEveryLanguage) {
    // The argument is the file's name without ".bin", and it becomes both the id and the display
    // name.
    const TranscriptionModel model = ImportedLocalModel::forFile(QStringLiteral("my-model"));
    EXPECT_EQ(model.id(), QStringLiteral("my-model"));
    EXPECT_EQ(model.displayName(), QStringLiteral("my-model"));
    EXPECT_EQ(model.description(), QStringLiteral("Imported local model"));
    EXPECT_EQ(model.provider(), ModelProvider::local);
    EXPECT_TRUE(model.isMultilingualModel());
    EXPECT_EQ(model.supportedLanguages(), PredefinedModels::allLanguages());
    // Compares two default-made records, so the id has to be generated on construction. It is
    // unrelated to the model id above, which is the file name.
    EXPECT_NE(WhisperModel{}.id, WhisperModel{}.id) << "every file record gets its own id";
}

}  // namespace
