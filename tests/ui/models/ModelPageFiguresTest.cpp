// What the models page computes before it draws: language lists, the machine line, the switch notice,
// the local model list, the cards' states and the download figures.
#include "recognition/PredefinedModels.h"
#include "ui/models/DownloadProgressFigures.h"
#include "ui/models/ModelCardContent.h"
#include "ui/models/ModelPageFigures.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Looks a built-in model up by its exact name, and case counts. The functions under test read
// nullopt as "no model is current", so a name that is not in the list changes what a case means.
// The tests that dereference the result directly need the name to be there.
std::optional<TranscriptionModel> catalogue(const QString& name) {
    for (const TranscriptionModel& model : PredefinedModels::predefinedModels()) {
        if (model.name() == name) {
            return model;
        }
    }
    return std::nullopt;
}

// Keeps the order of the list, so comparing the result with an expected list checks the sorting as
// well as the content.
QStringList names(const QList<ModelPageFigures::Language>& languages) {
    QStringList result;
    for (const auto& language : languages) {
        result << language.name;
    }
    return result;
}

}  // namespace

TEST(ModelPageFiguresTest, LanguagesComeFromTheCurrentModelSortedByName) {
    // With no current model the full table is offered, the same list a whisper model gives at the
    // end of this test.
    const QList<ModelPageFigures::Language> all = ModelPageFigures::availableLanguages(std::nullopt);
    EXPECT_EQ(all.size(), 101);
    // Automatic detection is sorted by its name like a language and is not pinned to the top: it
    // lands between Assamese and Azerbaijani.
    EXPECT_EQ(names(all).mid(0, 8), (QStringList{"Afrikaans", "Albanian", "Amharic", "Arabic", "Armenian", "Assamese",
                                                 "Auto-detect", "Azerbaijani"}));
    // Index 6 counts from zero: Afrikaans is 0 and Assamese 5. The entry is checked by its code
    // too, because the code is what gets stored as the chosen language.
    EXPECT_EQ(all.at(6).code, QStringLiteral("auto"));

    // The system speech engine offers what its installed language packages recognise, and no detection.
    const struct {
        const char* what;
        QStringList installed;
        // Expected names in display order. German follows English although de-DE is listed first
        // among the installed packages, so the order of installation must not show through.
        QStringList offered;
    } systemCases[] = {
        {"the US English package (Debian's)", {QStringLiteral("en-US")}, {QStringLiteral("English")}},
        {"two packages", {QStringLiteral("de-DE"), QStringLiteral("en-US")},
         {QStringLiteral("English"), QStringLiteral("German")}},
        {"no package", {}, {}},
        {"a locale the table does not map", {QStringLiteral("en-GB")}, {}},
    };
    // A locale has to be mapped by the table to count. With en-GB alone the list comes out empty;
    // it does not fall back to English on the shared "en" prefix.
    for (const auto& c : systemCases) {
        EXPECT_EQ(names(ModelPageFigures::availableLanguages(catalogue("apple-speech"), c.installed)), c.offered)
            << c.what;
    }

    // A whisper model offers the whole table, automatic detection included, whatever the system engine has.
    EXPECT_EQ(ModelPageFigures::availableLanguages(catalogue("ggml-large-v3-turbo"), {QStringLiteral("en-US")}), all);
}

// The picker shows the language a dictation is recognised in: the stored one where the model has it; for
// the system speech engine, which uses the language it has, that one, with a note saying why.
TEST(ModelPageFiguresTest, TheShownLanguageIsTheOneRecognised) {
    // One package is the interesting setup: the system engine then has a single language, which
    // replaces whatever else is stored.
    const QStringList english{QStringLiteral("en-US")};
    const auto system = catalogue("apple-speech");
    const auto whisper = catalogue("ggml-large-v3");
    const struct {
        const char* what;
        QString stored;
        std::optional<TranscriptionModel> current;
        QStringList installed;
        // Empty means the picker has nothing to show. That happens when the system engine has no
        // package, and for a whisper model when the stored code is not in its list; neither case
        // falls back to the first language.
        std::optional<QString> shown;
    } cases[] = {
        {"whisper, German", QStringLiteral("de"), whisper, english, QStringLiteral("de")},
        {"whisper, detection", QStringLiteral("auto"), whisper, english, QStringLiteral("auto")},
        {"system, English", QStringLiteral("en"), system, english, QStringLiteral("en")},
        {"system, German stored from a whisper model", QStringLiteral("de"), system, english, QStringLiteral("en")},
        {"system, detection stored", QStringLiteral("auto"), system, english, QStringLiteral("en")},
        {"system without a package", QStringLiteral("en"), system, {}, std::nullopt},
        {"a code no model has", QStringLiteral("xx"), whisper, english, std::nullopt},
    };
    for (const auto& c : cases) {
        // The list is built from the same model and packages that go to shownLanguage below. The
        // two calls have to agree, or the picker could be asked to show a language it does not
        // offer.
        const QList<ModelPageFigures::Language> languages = ModelPageFigures::availableLanguages(c.current, c.installed);
        // For the system engine the stored code gives way to the installed language: "de" or
        // "auto" with only en-US installed both show "en". For whisper the stored code is kept,
        // "auto" included.
        EXPECT_EQ(ModelPageFigures::shownLanguage(c.stored, languages, c.current, c.installed), c.shown) << c.what;
    }
    // The note names the language from the offered list, so it is built from the result of
    // availableLanguages and not from the raw locale.
    EXPECT_EQ(ModelPageFigures::languageNote(system, ModelPageFigures::availableLanguages(system, english)),
              QStringLiteral("System Speech recognizes only English here: the language of its installed package. "
                             "The Whisper models recognize every language."));
    // Whisper models get no note. QString compares a null and an empty string as equal, so either
    // passes here.
    EXPECT_EQ(ModelPageFigures::languageNote(whisper, ModelPageFigures::availableLanguages(whisper, english)),
              QString());
}

// The system speech card warns while the stored language is one that engine would not dictate in.
TEST(ModelPageFiguresTest, SystemSpeechWarnsOfALanguageItDoesNotRecognise) {
    const QStringList english{QStringLiteral("en-US")};
    const struct {
        const char* what;
        QString stored;
        QStringList installed;
        // An empty string stands for no warning.
        QString warning;
    } cases[] = {
        {"Dutch, English package", QStringLiteral("nl"), english,
         QStringLiteral("Recognizes only English here \u2014 dictating in Dutch needs a Whisper model")},
        {"Dutch, two packages", QStringLiteral("nl"), {QStringLiteral("en-US"), QStringLiteral("de-DE")},
         QStringLiteral("Recognizes only English and German here \u2014 dictating in Dutch needs a Whisper model")},
        {"English", QStringLiteral("en"), english, QString()},
        {"German with its package", QStringLiteral("de"), {QStringLiteral("en-US"), QStringLiteral("de-DE")},
         QString()},
        {"detection", QStringLiteral("auto"), english, QString()},
        {"no package: no card to warn on", QStringLiteral("nl"), {}, QString()},
        {"a code no model has", QStringLiteral("xx"), english, QString()},
    };
    for (const auto& c : cases) {
        // Four situations keep the card quiet: the stored language is covered by a package,
        // detection is stored, no package is installed, or the code is unknown. An unknown code
        // has no language name to put in the sentence.
        EXPECT_EQ(ModelPageFigures::systemSpeechLanguageWarning(c.stored, c.installed), c.warning) << c.what;
    }
}

// The maker is dropped only as the exact prefix "Apple ". Lower-case "apple M1" and chips of other
// makers stay as measured, their trailing words included.
TEST(ModelPageFiguresTest, MachineFiguresDropTheMakerAndTheFraction) {
    const struct {
        QString measured;
        QString shown;
    } chips[] = {
        {"Apple M2 Pro", "M2 Pro"},
        {"AMD Ryzen 7 5800X 8-Core Processor", "AMD Ryzen 7 5800X 8-Core Processor"},
        {"Unknown", "Unknown"},
        {"apple M1", "apple M1"},
    };
    for (const auto& chip : chips) {
        EXPECT_EQ(ModelPageFigures::chipName(chip.measured), chip.shown) << chip.measured.toStdString();
    }
    // Memory is cut to whole gigabytes, not rounded: 17.9 reads 17, where rounding would claim 18.
    EXPECT_EQ(ModelPageFigures::machineLine(17.9, 8), QStringLiteral("17 GB · 8 cores"));
    EXPECT_EQ(ModelPageFigures::machineLine(64.0, 16), QStringLiteral("64 GB · 16 cores"));
}

TEST(ModelPageFiguresTest, SwitchNoticeNamesTheModelTheReasonAndTheDate) {
    // The message is put together from a fixed start, an optional reason, an optional date in
    // parentheses and fixed advice. The cases below build their expected text from the same
    // pieces, so each row shows just what its input adds.
    const QString start = QStringLiteral("Quelvox switched you from Whisper Large to System Speech");
    const QString advice =
        QStringLiteral(". That can be a passing slowdown, so it is worth trying Whisper Large again.");
    // The locale is fixed so that the expected date does not depend on the settings of the
    // computer running the test.
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // Built in the system's time zone, so showing it as local time keeps 9:41 wherever the test
    // runs.
    const QDateTime date(QDate(2026, 3, 12), QTime(9, 41), QTimeZone::systemTimeZone());
    const QString when = ModelPageFigures::noticeDate(date, locale);
    // The cases below take their date text from noticeDate itself and so could not notice a wrong
    // format. These two checks tie it to real content first, and stop the test if it fails.
    // Looking for parts leaves the text between date and time open.
    ASSERT_TRUE(when.contains(QStringLiteral("Mar 12, 2026"))) << when.toStdString();
    ASSERT_TRUE(when.contains(QStringLiteral("9:41"))) << when.toStdString();

    const struct {
        // Seconds the transcription took. Zero and negative values mean that no time is known, and
        // the reason is left out.
        double elapsed;
        // A date that is present but invalid, as in the last row, counts as no date; otherwise the
        // message would carry empty parentheses.
        std::optional<QDateTime> date;
        QString expected;
    } cases[] = {
        {0, std::nullopt, start + advice},
        {-3, std::nullopt, start + advice},
        {1, std::nullopt, start + " because transcription took 1 seconds" + advice},
        {7.49, std::nullopt, start + " because transcription took 7 seconds" + advice},
        {7.5, std::nullopt, start + " because transcription took 8 seconds" + advice},
        {0, date, start + " (" + when + ")" + advice},
        {12.2, date, start + " because transcription took 12 seconds (" + when + ")" + advice},
        {0, QDateTime(), start + advice},
    };
    for (const auto& c : cases) {
        // Seconds are rounded to the nearest whole number here, unlike the memory figure: 7.49
        // gives 7 and 7.5 gives 8.
        EXPECT_EQ(ModelPageFigures::autoSwitchMessage(QStringLiteral("Whisper Large"), c.elapsed, c.date, locale),
                  c.expected);
    }
}

TEST(ModelPageFiguresTest, ThePreviousModelIsFoundByItsExactNameWhileNoWhisperModelIsInUse) {
    const QList<TranscriptionModel> models = PredefinedModels::predefinedModels();
    // The system engine has to come first in the catalogue. The loop at the end skips one entry
    // and takes the rest for whisper models, so the assertion below guards that too.
    const std::optional<TranscriptionModel> system = models.front();
    ASSERT_EQ(system->name(), QStringLiteral("apple-speech"));
    // The stored value is the model's internal name, while the notice needs the display name,
    // hence the lookup in the list.
    EXPECT_EQ(ModelPageFigures::autoSwitchedFromModel(QStringLiteral("ggml-large-v3"), models, system)->displayName(),
              QStringLiteral("Whisper Large"));
    // With no model in use at all the notice still stands; it is a whisper model in use that
    // withdraws it.
    EXPECT_TRUE(ModelPageFigures::autoSwitchedFromModel(QStringLiteral("ggml-large-v3"), models, std::nullopt));
    // Neither a different case nor a name absent from the list finds a model, and without a stored
    // name there was no switch to report.
    EXPECT_FALSE(ModelPageFigures::autoSwitchedFromModel(QStringLiteral("GGML-large-v3"), models, system));
    EXPECT_FALSE(ModelPageFigures::autoSwitchedFromModel(QStringLiteral("my-imported-model"), models, system));
    EXPECT_FALSE(ModelPageFigures::autoSwitchedFromModel(std::nullopt, models, system));
    // Back on a whisper model (the stored switch outlived it): no notice of a switch away from whisper.
    for (const TranscriptionModel& local : models.mid(1)) {
        // This holds for every whisper model in the catalogue, including the very one that was
        // switched away from.
        EXPECT_FALSE(ModelPageFigures::autoSwitchedFromModel(QStringLiteral("ggml-large-v3"), models, local))
            << local.name().toStdString();
    }
}

TEST(ModelPageFiguresTest, LocalListIsTheCatalogueWhisperModelsByMemoryNeed) {
    QList<TranscriptionModel> models = PredefinedModels::predefinedModels();
    // The imported model is added to show that it is filtered out, as is the system engine that
    // predefinedModels contains.
    models.append(ImportedLocalModel::forFile(QStringLiteral("my-model")));
    QStringList shown;
    for (const LocalModel& model : ModelPageFigures::localModels(models)) {
        shown << model.displayName;
    }
    // Ascending by memory need, so the lightest model comes first. The order is not alphabetical:
    // Lite precedes Fast.
    EXPECT_EQ(shown, (QStringList{"Whisper Lite", "Whisper Fast", "Whisper Large"}));
}

TEST(ModelPageFiguresTest, CardStatesMatchNamesExactly) {
    WhisperModel file;
    // A downloaded file is matched to a model by this name alone; the other fields keep their
    // defaults.
    file.name = QStringLiteral("ggml-large-v3-turbo");
    EXPECT_TRUE(ModelPageFigures::isDownloaded(QStringLiteral("ggml-large-v3-turbo"), {file}));
    EXPECT_FALSE(ModelPageFigures::isDownloaded(QStringLiteral("GGML-large-v3-turbo"), {file}));
    EXPECT_FALSE(ModelPageFigures::isCurrentModel(QStringLiteral("ggml-large-v3"), std::nullopt));
    EXPECT_TRUE(ModelPageFigures::isCurrentModel(QStringLiteral("ggml-large-v3"), catalogue("ggml-large-v3")));

    const struct {
        // Progress is filed per part, under the model's name followed by "_main" or "_coreml",
        // each from 0 to 1.
        QMap<QString, double> progress;
        // Names of models whose download has been started. It covers the time when no progress has
        // been filed yet.
        QSet<QString> running;
        bool downloading;
        double combined;
    } cases[] = {
        {{{"m_main", 0.4}}, {}, true, 0.4},
        {{{"m_main", 1.0}, {"m_coreml", 0.5}}, {}, true, 0.75},
        {{{"m_main", 0.6}, {"m_coreml", 0}}, {}, true, 0.6},
        {{{"m_coreml", 0.5}}, {}, false, 0.25},
        {{}, {"m"}, true, 0},  // from the click on, before the first progress
        {{{"other_main", 0.3}}, {}, false, 0},
    };
    for (const auto& c : cases) {
        // A model counts as downloading when it is in the running set or has a main entry. An
        // encoder entry alone is not enough, and entries of other models are ignored.
        EXPECT_EQ(ModelPageFigures::isDownloading(QStringLiteral("m"), c.progress, c.running), c.downloading);
        // Once the encoder entry is above zero the two parts are averaged, with a missing main
        // part as 0: 1.0 and 0.5 give 0.75, and 0.5 alone gives 0.25. An encoder entry at 0 leaves
        // the main figure as it is, so 0.6 stays 0.6.
        EXPECT_DOUBLE_EQ(ModelPageFigures::downloadProgress(QStringLiteral("m"), c.progress), c.combined);
    }
}

TEST(ModelPageFiguresTest, DownloadFiguresSplitTheBarWhenThereIsAnEncoderPart) {
    const QString fast = QStringLiteral("ggml-large-v3-turbo");
    // The user's name of the model, never the file name its progress is filed under.
    const QString plain = QStringLiteral("Downloading Whisper Fast Model");
    const QString encoder = QStringLiteral("Downloading Core ML Model for Whisper Fast");
    const struct {
        QMap<QString, double> progress;
        // This flag, and not the presence of an encoder entry, decides whether the bar is split.
        // With it the main part fills the first half, so 0.4 reads 0.2 overall; without it a stray
        // encoder entry is ignored.
        bool hasEncoderPart;
        double total;
        // Cut down, so 0.999 reads 99 and 100 is kept for a finished download. A bare cast is not
        // enough: 0.29 times 100 is slightly below 29 in floating point and would read 28.
        int percent;
        // The text changes to the encoder as soon as the main part is at 1.0 and an encoder entry
        // exists, even one still at 0.
        QString phase;
    } cases[] = {
        {{}, true, 0, 0, plain},
        {{{"other_main", 0.9}}, true, 0, 0, plain},
        {{{fast + "_main", 0.4}}, true, 0.2, 20, plain},
        {{{fast + "_main", 1.0}, {fast + "_coreml", 0.5}}, true, 0.75, 75, encoder},
        {{{fast + "_main", 1.0}, {fast + "_coreml", 0}}, true, 0.5, 50, encoder},
        {{{fast + "_main", 0.4}, {fast + "_coreml", 0.5}}, false, 0.4, 40, plain},
        {{{fast + "_main", 0.999}}, false, 0.999, 99, plain},
        {{{fast + "_main", 0.29}}, false, 0.29, 29, plain},
        {{{fast + "_main", 1.0}}, false, 1.0, 100, plain},
    };
    for (const auto& c : cases) {
        const DownloadProgressFigures figures =
            DownloadProgressFigures::compute(fast, QStringLiteral("Whisper Fast"), c.progress, c.hasEncoderPart);
        EXPECT_DOUBLE_EQ(figures.total, c.total);
        EXPECT_EQ(figures.percent, c.percent) << c.total;
        EXPECT_EQ(figures.phase, c.phase);
    }
}

// One model is recommended: beside a best match the second-ranked model carries no "Great Choice" (two
// badges read as two recommendations); without a best match it is the recommendation and keeps it. The
// warnings stay whatever the rest.
TEST(ModelPageFiguresTest, OneModelCarriesTheRecommendation) {
    using R = ModelRecommendation;
    const struct {
        const char* what;
        // Both lists of a case must have the same length, since results are compared rank by rank.
        std::vector<R> ranked;  // by rank, named "1", "2", …
        std::vector<R> shown;
    } cases[] = {
        {"best and second", {R::bestMatch, R::greatChoice, R::goodChoice}, {R::bestMatch, R::goodChoice, R::goodChoice}},
        {"best needs too much memory",
         {R::requiresMoreRAM, R::greatChoice, R::goodChoice},
         {R::requiresMoreRAM, R::greatChoice, R::goodChoice}},
        {"warnings kept", {R::bestMatch, R::maySlow, R::requiresMoreRAM}, {R::bestMatch, R::maySlow, R::requiresMoreRAM}},
    };
    for (const auto& c : cases) {
        QHash<QString, ModelRanking> rankings;
        for (std::size_t i = 0; i < c.ranked.size(); ++i) {
            // The key is the rank as text, so the model named "2" is the second-ranked one.
            rankings.insert(QString::number(i + 1), ModelRanking{static_cast<int>(i + 1), c.ranked[i]});
        }
        const QHash<QString, ModelRanking> shown = ModelPageFigures::withOneRecommendation(rankings);
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            const ModelRanking ranking = shown.value(QString::number(i + 1));
            EXPECT_EQ(ranking.recommendation, c.shown[i]) << c.what << ", rank " << i + 1;
            // Only the recommendation may change. The second model drops from great to good choice
            // beside a best match, but its rank stays.
            EXPECT_EQ(ranking.rank, static_cast<int>(i + 1)) << c.what;
        }
    }
}

TEST(ModelPageFiguresTest, CardContentFollowsStateAndRecommendation) {
    const TranscriptionModel large = *catalogue("ggml-large-v3");
    const TranscriptionModel system = *catalogue("apple-speech");
    using Main = ModelCardContent::MainControl;
    // The rank is held at 1 throughout, so the cases differ in the recommendation and not in the
    // position.
    const auto ranking = [](ModelRecommendation recommendation) { return ModelRanking{1, recommendation}; };
    const struct {
        const char* what;
        // Fields a case leaves out keep their defaults, so each row names just what sets it apart.
        // The can... flags say which actions the page offers; whether a button appears also
        // depends on the state of the model.
        ModelCardContent::Inputs inputs;
        // The main control does not settle the buttons by itself: selectAndDelete appears with
        // Select alone, with Delete alone and with both. That is why the buttons are expected
        // separately below.
        Main main;
        bool select;
        bool remove;
        // Needs the file on disk as well as the action: a model that is not downloaded shows no
        // File Manager button even when the action is offered.
        bool fileManager;
        // Text of the badge, or empty for none. A good choice gets no badge, and for a selected
        // model without its file the missing download takes precedence over "Low RAM".
        std::optional<QString> badge;
        // True only for a model that is both current and downloaded. It is expected of the pill
        // and of the strip alike, so the two cannot drift apart.
        bool active;
    } cases[] = {
        {"current and downloaded: Active, no badge, File Manager and Delete but no Select",
         {.model = large,
          .isCurrentModel = true,
          .isDownloaded = true,
          .ranking = ranking(ModelRecommendation::bestMatch),
          .canDownload = true,
          .canDelete = true,
          .canShowInFileManager = true},
         Main::selectAndDelete,
         false,
         true,
         true,
         std::nullopt,
         true},
        {"not downloaded and too big: no control at all",
         {.model = large,
          .ranking = ranking(ModelRecommendation::requiresMoreRAM),
          .canDownload = true,
          .canDelete = true,
          .canShowInFileManager = true},
         Main::none,
         false,
         false,
         false,
         "Low RAM",
         false},
        {"current but its file gone, even too big: Download, since dictation waits for it; not marked in use",
         {.model = large,
          .isCurrentModel = true,
          .ranking = ranking(ModelRecommendation::requiresMoreRAM),
          .canDownload = true,
          .canDelete = true,
          .canShowInFileManager = true},
         Main::download,
         false,
         false,
         false,
         "Selected \u00b7 Not Downloaded",
         false},
        {"an imported file: Select, Delete and File Manager, no statistics",
         {.model = ImportedLocalModel::forFile(QStringLiteral("mine")),
          .isDownloaded = true,
          .canDelete = true,
          .canShowInFileManager = true},
         Main::selectAndDelete,
         true,
         true,
         true,
         std::nullopt,
         false},
        {"not downloaded, good choice: Download, no badge",
         {.model = large, .ranking = ranking(ModelRecommendation::goodChoice), .canDownload = true},
         Main::download,
         false,
         false,
         false,
         std::nullopt,
         false},
        {"downloading with the file present: File Manager, the progress row shows the rest",
         {.model = large,
          .isDownloaded = true,
          .isDownloading = true,
          .ranking = ranking(ModelRecommendation::greatChoice),
          .canShowInFileManager = true},
         Main::none,
         false,
         false,
         true,
         "Great Choice",
         false},
        {"system engine, not current: Select only",
         {.model = system, .isDownloaded = true},
         Main::selectAndDelete,
         true,
         false,
         false,
         std::nullopt,
         false},
        {"no download action and no file: Select",
         {.model = large, .ranking = ranking(ModelRecommendation::maySlow)},
         Main::select,
         true,
         false,
         false,
         "Slow",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ModelCardContent content = ModelCardContent::compute(c.inputs);
        EXPECT_EQ(content.mainControl, c.main);
        EXPECT_EQ(content.selectButton, c.select);
        EXPECT_EQ(content.deleteButton, c.remove);
        EXPECT_EQ(content.fileManagerButton, c.fileManager);
        // The badge holds more than its text, so it is reduced to an optional text. This keeps "no
        // badge" distinct from a badge with empty text.
        EXPECT_EQ(content.badge ? std::optional<QString>(content.badge->text) : std::nullopt, c.badge);
        EXPECT_EQ(content.activePill, c.active);
        EXPECT_EQ(content.currentStrip, c.active);
        EXPECT_EQ(content.progressView, c.inputs.isDownloading);
        // Statistics come from the catalogue's local model record, which the system engine and
        // imported files do not have.
        EXPECT_EQ(content.statistics, c.inputs.model.asLocalModel() != nullptr);
    }
}

// A download that stopped offers to go on or to throw away what it kept; a failure is said until the next
// download of the model starts.
TEST(ModelPageFiguresTest, UnfinishedDownloadsAndFailuresOnTheCard) {
    const TranscriptionModel lite = *catalogue("ggml-large-v3-turbo-q5_0");
    const QString failure = QStringLiteral("Whisper Lite could not be downloaded: the model server sent nothing for a "
                                           "minute. Try again.");
    const struct {
        const char* what;
        ModelCardContent::Inputs inputs;
        QString label;
        bool discard;
        // Just whether there is a note; its wording is checked once, after the loop.
        bool partialNote;
        QString failure;
    } cases[] = {
        {"nothing kept", {.model = lite, .canDownload = true}, QStringLiteral("Download"), false, false, {}},
        {"a part kept after a failure",
         {.model = lite, .canDownload = true, .failure = failure, .partialBytes = 300'000'000},
         QStringLiteral("Resume"), true, true, failure},
        {"the download under way again: no failure, no buttons of its own",
         {.model = lite, .isDownloading = true, .canDownload = true, .failure = failure, .partialBytes = 300'000'000},
         QStringLiteral("Download"), false, false, {}},
        {"downloaded since: the kept part is not offered",
         {.model = lite, .isDownloaded = true, .canDownload = true, .partialBytes = 300'000'000},
         QStringLiteral("Download"), false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ModelCardContent content = ModelCardContent::compute(c.inputs);
        EXPECT_EQ(content.downloadLabel, c.label);
        // Discard is offered while a part is kept and the model is neither downloading nor
        // downloaded. The label and the note follow the same condition, so Resume, Discard and the
        // note appear together.
        EXPECT_EQ(content.discardButton, c.discard);
        EXPECT_EQ(!content.partialNote.isEmpty(), c.partialNote);
        EXPECT_EQ(content.failure, c.failure);
    }
    const ModelCardContent kept =
        ModelCardContent::compute({.model = lite, .canDownload = true, .partialBytes = 300'000'000});
    // Sizes are in decimal megabytes: 300'000'000 bytes read 300 MB. The total is not among the
    // inputs given above, it comes with the catalogue model.
    EXPECT_EQ(kept.partialNote, QStringLiteral("A download stopped with 300 MB of 547 MB on disk. Resume continues it; "
                                               "Discard deletes that part."));
}

TEST(ModelPageFiguresTest, WarningsAndBarsOfALocalModel) {
    // A copy, taken while the temporary returned by catalogue still exists; a pointer kept from
    // asLocalModel would outlive it. The copy is also what lets the end of the test change the
    // scores.
    LocalModel model = *catalogue("ggml-large-v3")->asLocalModel();
    // Turns a missing warning into an empty string, so that absence and wording are checked the
    // same way.
    const auto warningFor = [&](std::optional<ModelRanking> ranking, double totalRAMGB) {
        const ModelCardContent content =
            ModelCardContent::compute({.model = model, .ranking = ranking, .totalRAMGB = totalRAMGB});
        return content.warning ? content.warning->text : QString();
    };
    EXPECT_EQ(warningFor(ModelRanking{3, ModelRecommendation::requiresMoreRAM}, 8.0),
              QStringLiteral("This model needs 3.9 GB RAM \u2014 more than a quarter of your computer’s 8 GB"));
    // Cutting 15.9 to 15 also keeps the sentence true: a quarter of 15 is 3.75, less than 3.9,
    // whereas a quarter of 16 would be 4.
    EXPECT_EQ(warningFor(ModelRanking{3, ModelRecommendation::requiresMoreRAM}, 15.9),
              QStringLiteral("This model needs 3.9 GB RAM \u2014 more than a quarter of your computer’s 15 GB"));
    EXPECT_EQ(warningFor(ModelRanking{2, ModelRecommendation::maySlow}, 16),
              QStringLiteral("May run slowly on your computer \u2014 consider a smaller model for best performance"));
    EXPECT_EQ(warningFor(ModelRanking{1, ModelRecommendation::bestMatch}, 64), QString());
    // Named by the page's switch notice, which offers to try it again: no advice against it beside that.
    EXPECT_FALSE(ModelCardContent::compute({.model = model,
                                            .ranking = ModelRanking{2, ModelRecommendation::maySlow},
                                            .totalRAMGB = 16,
                                            .namedBySwitchNotice = true})
                     .warning);
    // A model that needs more memory than the computer can spare is said so, notice or not.
    EXPECT_TRUE(ModelCardContent::compute({.model = model,
                                           .ranking = ModelRanking{3, ModelRecommendation::requiresMoreRAM},
                                           .totalRAMGB = 8,
                                           .namedBySwitchNotice = true})
                    .warning);
    // The model is selected but not downloaded, so Download is offered despite the memory need.
    // The warning must therefore stay, because the badge that would have said "Low RAM" is taken.
    const ModelCardContent missing =
        ModelCardContent::compute({.model = model,
                                   .isCurrentModel = true,
                                   .ranking = ModelRanking{3, ModelRecommendation::requiresMoreRAM},
                                   .canDownload = true,
                                   .totalRAMGB = 8.0});
    // Its badge says it is not downloaded; the row beside tells what else there is to know.
    ASSERT_TRUE(missing.badge);
    EXPECT_EQ(missing.badge->text, QStringLiteral("Selected \u00b7 Not Downloaded"));
    ASSERT_TRUE(missing.warning);
    EXPECT_EQ(missing.warning->text,
              QStringLiteral("This model needs 3.9 GB RAM \u2014 more than a quarter of your computer’s 8 GB"));
    EXPECT_EQ(warningFor(std::nullopt, 64), QString());

    const struct {
        // The first row sits on both limits and the second just above: speed is yellow at 0.6 and
        // green by 0.61, accuracy blue at 0.9 and cyan by 0.91.
        double speed;
        double accuracy;
        ModelPageColor speedEnd;
        ModelPageColor accuracyEnd;
        int speedPercent;
        int accuracyPercent;
    } bars[] = {
        {0.6, 0.9, ModelPageColor::yellow, ModelPageColor::blue, 60, 90},
        {0.61, 0.91, ModelPageColor::green, ModelPageColor::cyan, 61, 91},
        {0.75, 0.98, ModelPageColor::green, ModelPageColor::cyan, 75, 98},
    };
    for (const auto& bar : bars) {
        // Changes the copy that warningFor holds by reference, so this loop belongs after the
        // warning checks.
        model.speed = bar.speed;
        model.accuracy = bar.accuracy;
        const ModelCardContent content = ModelCardContent::compute({.model = model});
        EXPECT_EQ(content.speed.gradientEnd, bar.speedEnd) << bar.speed;
        EXPECT_EQ(content.accuracy.gradientEnd, bar.accuracyEnd) << bar.accuracy;
        EXPECT_EQ(content.speed.percent, bar.speedPercent);
        EXPECT_EQ(content.accuracy.percent, bar.accuracyPercent);
    }
}
