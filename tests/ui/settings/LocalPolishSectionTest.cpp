#include "platform/base/SystemLanguageModel.h"
#include "platform/base/UserDefaults.h"
#include "polish/LocalPolishService.h"
#include "support/ContrastRatio.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/FakeSystemLanguageModel.h"
#include "support/LoopbackHttpServer.h"
#include "support/OpenedUrls.h"
#include "support/StdString.h"
#include "ui/common/Appearance.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/LocalPolishSection.h"
#include "ui/settings/PolishEngineRow.h"
#include "ui/settings/PolishSetupHelp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

// The polish section on the test session's display, driven with clicks: what it shows for each state of
// the settings, the built-in model and the local servers (loopback servers this test starts), and what
// its controls store.

namespace {

using Answer = LoopbackHttpServer::Answer;
using Availability = SystemLanguageModel::Availability;

const QString kModels = QStringLiteral("/v1/models");
const QString kChat = QStringLiteral("/v1/chat/completions");

class LocalPolishSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_lmStudio.answer(kModels, Answer::json(R"({"data":[{"id":"qwen2.5-vl-7b-instruct"},)"
                                                R"({"id":"llama-3.2-3b-instruct"},{"id":"qwen2.5-14b-instruct"}]})"));
        m_lmStudio.answer(kChat, Answer::json(R"({"choices":[{"message":{"content":"Hi"}}]})"));
        m_ollama.answer(kModels, Answer::json("{}", 404));
        m_ollama.answer(QStringLiteral("/api/tags"),
                        Answer::json(R"({"models":[{"name":"llama-3.2-3b-instruct","size":2020000000}]})"));
    }
    void TearDown() override {
        m_section.reset();
        // Probes and queries the section left under way end at their deadlines on the fake clock: those
        // come now, so that no suspended task outlives the clock it waits on.
        m_clock.advance(Clock::seconds(LoopbackHttpClient::kExchangeLimitSeconds * 10));
    }

    // The section over this test's servers; `lmStudioRuns` and `ollamaRuns` say whether the detector's
    // probes reach them, `installed` which installation folders exist.
    void makeSection(bool lmStudioRuns = true, bool ollamaRuns = false, const QStringList& installed = {}) {
        for (const QString& folder : installed) {
            QDir().mkpath(m_home.filePath(folder));
        }
        LocalPolishService::Options options;
        const QUrl refused(QStringLiteral("http://127.0.0.1:%1/v1").arg(LoopbackHttpServer::refusedPort()));
        options.candidates = {
            {lmStudioRuns ? m_lmStudio.url(QStringLiteral("/v1")) : refused, QStringLiteral("LM Studio"), false},
            {ollamaRuns ? m_ollama.url(QStringLiteral("/v1")) : refused, QStringLiteral("Ollama"), true}};
        options.ollamaTagsUrl = m_ollama.url(QStringLiteral("/api/tags"));
        options.lmsCandidatePaths = {};
        m_service = std::make_unique<LocalPolishService>(m_clock, m_defaults, options);
        PolishBackendDetector::Locations locations{
            {m_home.filePath(QStringLiteral(".lmstudio"))},
            {m_home.filePath(QStringLiteral(".ollama"))},
            QUrl(options.candidates[0].base.toString() + QStringLiteral("/models")),
            QUrl(options.candidates[1].base.toString() + QStringLiteral("/models")),
        };
        m_section = std::make_unique<LocalPolishSection>(
            PolishSettingsState::Sources{m_defaults, m_clock, *m_service, *m_systemModel, locations});
        m_section->resize(620, 900);
    }

    // Shows the section and lets its setup run to the end.
    void show() {
        m_section->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_section.get()));
        settle();
    }

    // Until no setup run or status query of the section is under way.
    void settle() {
        ASSERT_TRUE(eventually([&] {
            QCoreApplication::processEvents();
            return !m_section->state().isSettingUp() && !m_section->state().isLoadingModels();
        }));
        QTest::qWait(50);
    }

    void turnOnWithServer() {
        m_defaults.setBool(QStringLiteral("LocalPolishEnabled"), true);
        m_defaults.setBool(QStringLiteral("LocalPolishAckRisk"), true);
        m_defaults.setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("server"));
    }

    template <typename T>
    T* find(const char* name) const {
        auto* found = m_section->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool shown(const char* name) const { return find<QWidget>(name)->isVisibleTo(m_section.get()); }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // Clicks the style picker's segment showing `mode`.
    void chooseMode(const QString& mode) {
        auto* modes = find<SegmentedPicker>("polishModes");
        const int index = static_cast<int>(modes->choices().indexOf(mode));
        ASSERT_GE(index, 0) << mode.toStdString();
        QTest::mouseClick(modes, Qt::LeftButton, {}, modes->segmentRect(index).center());
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    FakeClock m_clock;
    FakeSystemLanguageModel m_fakeModel{m_clock};
    SystemLanguageModel* m_systemModel = &SystemLanguageModel::system();
    LoopbackHttpServer m_lmStudio;
    LoopbackHttpServer m_ollama;
    // Catches the addresses the section asks the desktop to open.
    OpenedUrls m_urls{{QStringLiteral("https")}};
    std::unique_ptr<LocalPolishService> m_service;
    std::unique_ptr<LocalPolishSection> m_section;
};

}  // namespace

TEST_F(LocalPolishSectionTest, PolishCanBeTurnedOnOnlyAfterTheAcknowledgement) {
    makeSection();
    show();
    EXPECT_EQ(m_section->objectName(), QStringLiteral("localPolish"));
    auto* enable = find<QCheckBox>("enablePolish");
    EXPECT_LT(find<QCheckBox>("acknowledgeRisk")->mapTo(m_section.get(), QPoint(0, 0)).y(),
              enable->mapTo(m_section.get(), QPoint(0, 0)).y())
        << "the consent comes before the box it unlocks";
    EXPECT_FALSE(enable->isEnabled());
    EXPECT_TRUE(shown("enablePolishReason")) << "a box that cannot be ticked says why";
    // The consent speaks of an engine choice the section does not show yet: the reason says when it comes.
    EXPECT_TRUE(text("enablePolishReason").contains(QStringLiteral("engine"))) << str(text("enablePolishReason"));
    EXPECT_FALSE(shown("polishOptions"));
    click(enable);
    EXPECT_FALSE(m_defaults.boolValue(QStringLiteral("LocalPolishEnabled")));

    click(find<QCheckBox>("acknowledgeRisk"));
    EXPECT_TRUE(m_defaults.boolValue(QStringLiteral("LocalPolishAckRisk")));
    ASSERT_TRUE(enable->isEnabled());
    EXPECT_FALSE(shown("enablePolishReason"));
    click(enable);
    EXPECT_TRUE(m_defaults.boolValue(QStringLiteral("LocalPolishEnabled")));
    EXPECT_TRUE(shown("polishOptions"));

    // On, but without the acknowledgement: it can still be turned off, and the options stay hidden.
    click(find<QCheckBox>("acknowledgeRisk"));
    EXPECT_TRUE(enable->isEnabled());
    EXPECT_FALSE(shown("polishOptions"));
    click(enable);
    EXPECT_FALSE(m_defaults.boolValue(QStringLiteral("LocalPolishEnabled")));
    EXPECT_FALSE(enable->isEnabled());
}

TEST_F(LocalPolishSectionTest, TheBuiltInModelsRowSaysWhyItCannotBeUsed) {
    struct Case {
        std::optional<Availability> fake;  // none: the system's own (Linux: none at all)
        const char* word;
        const char* note;
    };
    const Case cases[] = {
        // The word alone: the row that works here is right below, and a note would repeat the word.
        {std::nullopt, "Not available on Linux", ""},
        {Availability::deviceNotEligible, "Not supported on this computer",
         "This computer's hardware can't run a built-in system model. Use LM Studio or Ollama below."},
        {Availability::notEnabled, "Turn on the system model",
         "Turn on the built-in system model in your system settings, then reopen this window."},
        {Availability::modelNotReady, "Still preparing",
         "The system is still downloading its built-in model. This finishes on its own; try again shortly."},
        {Availability::otherReason, "Still preparing",
         "The system is still downloading its built-in model. This finishes on its own; try again shortly."},
        {Availability::available, "Ready", ""},
    };
    turnOnWithServer();
    for (const Case& c : cases) {
        m_systemModel = c.fake ? static_cast<SystemLanguageModel*>(&m_fakeModel) : &SystemLanguageModel::system();
        m_fakeModel.state = c.fake.value_or(Availability::available);
        m_defaults.setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("server"));
        makeSection();
        show();
        auto* row = find<PolishEngineRow>("systemModelRow");
        EXPECT_EQ(str(text("systemModelStatus")), c.word);
        EXPECT_EQ(str(row->note()), c.note) << c.word;
        // The note stands where the line about what the engine offers would: not a promise beside it. With
        // no model on the system at all, neither shows: the status says it.
        EXPECT_EQ(row->description().isEmpty(), *c.note != '\0' || !c.fake) << c.word;
        EXPECT_EQ(row->isEnabled(), c.fake == Availability::available) << c.word;
        EXPECT_EQ(row->radioSymbol(), QStringLiteral("circle"));
        click(row);
        const bool chosen = m_defaults.string(QStringLiteral("LocalPolishBackend")) == QStringLiteral("apple");
        EXPECT_EQ(chosen, c.fake == Availability::available) << c.word;
        if (chosen) {
            EXPECT_EQ(row->radioSymbol(), QStringLiteral("circle.inset.filled"));
            EXPECT_FALSE(shown("serverGroup"));
        }
    }
}

TEST_F(LocalPolishSectionTest, WithNeitherServerFoundTheServerRowOffersTheInstallLinks) {
    turnOnWithServer();
    makeSection(false, false);
    show();
    auto* row = find<PolishEngineRow>("serverRow");
    // The engine in use reads as chosen, not greyed out as if it were not: the links below say what it needs.
    EXPECT_TRUE(row->isEnabled());
    EXPECT_EQ(row->radioSymbol(), QStringLiteral("circle.inset.filled"));
    EXPECT_EQ(text("serverBackendStatus"), QStringLiteral("Not detected"));
    ASSERT_TRUE(shown("installLinks"));
    EXPECT_EQ(text("serverStatusText"),
              QStringLiteral("No local server detected \u2014 polish falls back to your raw transcript"));
    // The built-in model cannot be used here, so the engine stays the server.
    EXPECT_EQ(m_defaults.string(QStringLiteral("LocalPolishBackend")), QStringLiteral("server"));

    click(find<QAbstractButton>("installLMStudio"));
    click(find<QAbstractButton>("installOllama"));
    EXPECT_EQ(m_urls.urls,
              (QList<QUrl>{QUrl(QStringLiteral("https://lmstudio.ai")), QUrl(QStringLiteral("https://ollama.com"))}));
}

// A greyed-out engine row still tells the user why: its note and its status read at 4.5:1 in both
// appearances, though the rest of the row recedes. On Linux the status says it alone; on a system whose
// model cannot run, a note joins it.
TEST_F(LocalPolishSectionTest, ADisabledEngineRowKeepsItsReasonReadable) {
    turnOnWithServer();
    m_fakeModel.state = Availability::deviceNotEligible;
    for (const auto& [look, model] :
         {std::pair{"light", &SystemLanguageModel::system()}, std::pair{"dark", &SystemLanguageModel::system()},
          std::pair{"light", static_cast<SystemLanguageModel*>(&m_fakeModel)},
          std::pair{"dark", static_cast<SystemLanguageModel*>(&m_fakeModel)}}) {
        const bool noted = model == &m_fakeModel;
        SCOPED_TRACE(std::string(look) + (noted ? ", with a note" : ", the status alone"));
        Appearance::apply(QString::fromLatin1(look));
        m_systemModel = model;
        makeSection(false, false);
        show();
        auto* row = find<PolishEngineRow>("systemModelRow");
        ASSERT_FALSE(row->isEnabled());
        ASSERT_EQ(row->note().isEmpty(), !noted);
        const QImage picture = m_section->grab().toImage();
        const auto area = [&](const QWidget* widget) {
            return QRect(widget->mapTo(m_section.get(), QPoint(0, 0)), widget->size());
        };
        for (const TextLabel* label : row->findChildren<TextLabel*>()) {
            const bool reason =
                label->text() == row->note() || label->objectName() == QStringLiteral("systemModelStatus");
            if (reason && label->isVisibleTo(row)) {
                EXPECT_GE(strongestContrast(picture, area(label)), 4.5) << str(label->text());
            }
        }
        EXPECT_GE(strongestContrast(picture, area(find<QWidget>("systemModelStatus"))), 4.5);
    }
    Appearance::apply(QStringLiteral("light"));
}

TEST_F(LocalPolishSectionTest, TheServerRowNamesWhatRunsOrIsInstalled) {
    struct Case {
        bool lmStudioRuns;
        bool ollamaRuns;
        QStringList installed;
        const char* status;
    };
    m_ollama.answer(kModels, Answer::json(R"({"data":[{"id":"llama3.2:3b"}]})"));
    const Case cases[] = {
        {true, false, {}, "LM Studio running"},
        {false, true, {}, "Ollama running"},
        {true, true, {}, "LM Studio + Ollama running"},
        {false, false, {QStringLiteral(".lmstudio")}, "LM Studio installed \u2014 start its local server"},
        {false, false, {QStringLiteral(".ollama")}, "Ollama installed \u2014 start its local server"},
    };
    turnOnWithServer();
    for (const Case& c : cases) {
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
        makeSection(c.lmStudioRuns, c.ollamaRuns, c.installed);
        show();
        EXPECT_EQ(str(text("serverBackendStatus")), c.status);
        EXPECT_TRUE(find<PolishEngineRow>("serverRow")->isEnabled()) << c.status;
        EXPECT_FALSE(shown("installLinks")) << c.status;
    }
}

TEST_F(LocalPolishSectionTest, TurningPolishOnChoosesTheRecommendedModelAndWarmsItUp) {
    m_defaults.setBool(QStringLiteral("LocalPolishAckRisk"), true);
    m_defaults.setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("server"));
    makeSection();
    show();
    EXPECT_TRUE(m_lmStudio.requestsTo(kChat).isEmpty());

    click(find<QCheckBox>("enablePolish"));
    settle();
    EXPECT_EQ(m_defaults.string(QStringLiteral("LocalPolishModel")), QStringLiteral("llama-3.2-3b-instruct"));
    ASSERT_TRUE(eventually([&] { return m_lmStudio.requestsTo(kChat).size() == 1; }));
    EXPECT_TRUE(m_lmStudio.requestsTo(kChat)[0].body.contains(R"("content":"Hi")"));
    EXPECT_EQ(text("serverStatusText"), QStringLiteral("LM Studio detected"));

    auto* picker = find<QComboBox>("polishModel");
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->currentData().toString(), QStringLiteral("llama-3.2-3b-instruct"));
    const QString dot = QStringLiteral("  \u00B7  ");
    EXPECT_EQ(picker->itemText(0), QStringLiteral("qwen2.5-vl-7b-instruct") + dot + QStringLiteral("7B") +
                                       QStringLiteral(" \u00B7 may reword"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("llama-3.2-3b-instruct") + dot + QStringLiteral("2.02 GB") + dot +
                                       QStringLiteral("Recommended"));
    // A 14B model counts as large below 18 GiB; what this machine has decides the label and the grey.
    const bool large = LocalPolishService::isLikelyTooLargeForPolish(QStringLiteral("qwen2.5-14b-instruct"), {});
    EXPECT_EQ(picker->itemText(2), QStringLiteral("qwen2.5-14b-instruct") + dot + QStringLiteral("14B") +
                                       (large ? dot + QStringLiteral("large") : QString()));
    EXPECT_EQ(picker->itemData(2, Qt::ForegroundRole).isValid(), large);

    // Choosing another model stores it and warms that one up.
    picker->setCurrentIndex(2);
    Q_EMIT picker->activated(2);
    EXPECT_EQ(m_defaults.string(QStringLiteral("LocalPolishModel")), QStringLiteral("qwen2.5-14b-instruct"));
    ASSERT_TRUE(eventually([&] { return m_lmStudio.requestsTo(kChat).size() == 2; }));
    EXPECT_TRUE(m_lmStudio.requestsTo(kChat)[1].body.startsWith(R"({"model":"qwen2.5-14b-instruct")"));
}

TEST_F(LocalPolishSectionTest, AStoredModelTheServerNoLongerListsStaysFirst) {
    turnOnWithServer();
    m_defaults.setString(QStringLiteral("LocalPolishModel"), QStringLiteral("mistral-7b-gone"));
    makeSection();
    show();
    auto* picker = find<QComboBox>("polishModel");
    ASSERT_EQ(picker->count(), 4);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("mistral-7b-gone  \u00B7  7B  \u00B7  (not available)"));
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(m_defaults.string(QStringLiteral("LocalPolishModel")), QStringLiteral("mistral-7b-gone"));
    // A stored model is warmed up as it is.
    ASSERT_TRUE(eventually([&] { return m_lmStudio.requestsTo(kChat).size() == 1; }));
    EXPECT_TRUE(m_lmStudio.requestsTo(kChat)[0].body.startsWith(R"({"model":"mistral-7b-gone")"));
}

TEST_F(LocalPolishSectionTest, AServerWithoutAChatModelIsReportedAndTheModelRowHidden) {
    m_lmStudio.answer(kModels, Answer::json(R"({"data":[{"id":"text-embedding-nomic-embed-text-v1.5"}]})"));
    turnOnWithServer();
    makeSection();
    show();
    EXPECT_EQ(text("serverStatusText"),
              QStringLiteral("LM Studio detected, but no chat model is loaded \u2014 load one, then refresh"));
    EXPECT_FALSE(shown("modelRow"));
    EXPECT_FALSE(shown("disableThinking"));
    EXPECT_TRUE(shown("polishSetupHelp"));
    EXPECT_TRUE(m_defaults.string(QStringLiteral("LocalPolishModel")).isEmpty());

    // The user loads a model and presses refresh.
    m_lmStudio.answer(kModels, Answer::json(R"({"data":[{"id":"gemma-3-3b-it"}]})"));
    click(find<QToolButton>("rescan"));
    EXPECT_EQ(find<QToolButton>("rescan")->toolTip(), QStringLiteral("Re-scan for a local server"));
    settle();
    EXPECT_TRUE(shown("modelRow"));
    EXPECT_EQ(m_defaults.string(QStringLiteral("LocalPolishModel")), QStringLiteral("gemma-3-3b-it"));
}

TEST_F(LocalPolishSectionTest, AServerChosenButGoneFallsBackToAUsableBuiltInModel) {
    struct Case {
        bool builtInAvailable;
        const char* engineAfter;
    };
    turnOnWithServer();
    for (const Case& c : {Case{true, "apple"}, Case{false, "server"}}) {
        m_fakeModel.state = c.builtInAvailable ? Availability::available : Availability::modelNotReady;
        m_systemModel = &m_fakeModel;
        m_defaults.setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("server"));
        makeSection(false, false);
        show();
        ASSERT_TRUE(eventually([&] {
            return m_defaults.string(QStringLiteral("LocalPolishBackend")) == QString::fromLatin1(c.engineAfter);
        }));
        // The setup that chose it has ended, and with it every choice of an engine.
        ASSERT_TRUE(eventually([&] { return !m_section->state().isSettingUp(); }));
        EXPECT_EQ(str(m_defaults.string(QStringLiteral("LocalPolishBackend"))), c.engineAfter);
    }
}

TEST_F(LocalPolishSectionTest, ARescanDuringAStatusQueryOnlyProbesTheApplications) {
    turnOnWithServer();
    makeSection();
    // The detector's probe is answered; the status query's own probe waits.
    m_lmStudio.answerOnce(kModels, Answer::json(R"({"data":[{"id":"llama-3.2-3b-instruct"}]})"));
    m_lmStudio.answer(kModels, Answer::json(R"({"data":[{"id":"llama-3.2-3b-instruct"}]})").hold());
    m_section->show();
    ASSERT_TRUE(eventually([&] { return m_lmStudio.pausedCount() == 1; }));
    EXPECT_TRUE(m_section->state().isLoadingModels());
    EXPECT_EQ(text("serverStatusText"), QStringLiteral("Checking for a local server\u2026"));
    const qsizetype before = m_lmStudio.requestsTo(kModels).size();

    click(find<QToolButton>("rescan"));
    ASSERT_TRUE(eventually([&] { return m_lmStudio.pausedCount() == 2; })) << "the detector probes again";
    EXPECT_EQ(m_lmStudio.requestsTo(kModels).size(), before + 1);
    m_lmStudio.answer(kModels, Answer::json(R"({"data":[{"id":"llama-3.2-3b-instruct"}]})"));
    m_lmStudio.release();
    settle();
    EXPECT_EQ(text("serverStatusText"), QStringLiteral("LM Studio detected"));
}

TEST_F(LocalPolishSectionTest, ACancelledSetupDropsTheAnswerOfItsStatusQuery) {
    turnOnWithServer();
    makeSection();
    m_lmStudio.answerOnce(kModels, Answer::json(R"({"data":[{"id":"llama-3.2-3b-instruct"}]})"));
    m_lmStudio.answer(kModels, Answer::json(R"({"data":[{"id":"llama-3.2-3b-instruct"}]})").hold());
    m_section->show();
    ASSERT_TRUE(eventually([&] { return m_lmStudio.pausedCount() == 1; }));

    // Polish switched off while the query runs: a new setup starts and the old one's answer is dropped.
    click(find<QCheckBox>("enablePolish"));
    EXPECT_TRUE(m_section->state().isLoadingModels());
    m_lmStudio.answer(kModels, Answer::json(R"({"data":[{"id":"llama-3.2-3b-instruct"}]})"));
    m_lmStudio.release();
    // Loading ends as the old query's answer is taken in, and dropped.
    ASSERT_TRUE(eventually([&] { return !m_section->state().isLoadingModels(); }));
    EXPECT_FALSE(m_section->state().isStatusChecked());
    EXPECT_TRUE(m_section->state().models().isEmpty());
    EXPECT_TRUE(m_defaults.string(QStringLiteral("LocalPolishModel")).isEmpty());
}

TEST_F(LocalPolishSectionTest, BecomingActiveRefreshesOnlyWhilePolishIsOnAndTheSectionShown) {
    makeSection();
    show();
    const qsizetype quiet = m_lmStudio.requests().size();
    EXPECT_GT(quiet, 0) << "the setup probed the applications";
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    QTest::qWait(200);
    EXPECT_EQ(m_lmStudio.requests().size(), quiet) << "polish is off";

    turnOnWithServer();
    settle();
    const qsizetype on = m_lmStudio.requests().size();
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(eventually([&] { return m_lmStudio.requests().size() > on; }));
    settle();

    m_section->hide();
    // The warm-up that followed the model list may still be on its way.
    qsizetype hidden = -1;
    while (hidden != m_lmStudio.requests().size()) {
        hidden = m_lmStudio.requests().size();
        QTest::qWait(300);
    }
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    m_defaults.setString(QStringLiteral("LocalPolishModel"), QStringLiteral("gemma-3-3b-it"));
    QTest::qWait(200);
    EXPECT_EQ(m_lmStudio.requests().size(), hidden) << "a hidden section starts nothing";
}

TEST_F(LocalPolishSectionTest, StyleSwitchesAndCustomInstructionsAreStored) {
    turnOnWithServer();
    makeSection();
    show();
    EXPECT_FALSE(shown("customGroup"));
    chooseMode(QStringLiteral("Email"));
    EXPECT_EQ(m_defaults.string(QStringLiteral("LocalPolishMode")), QStringLiteral("Email"));
    EXPECT_FALSE(shown("customGroup"));
    chooseMode(QStringLiteral("Custom"));
    EXPECT_EQ(m_defaults.string(QStringLiteral("LocalPolishMode")), QStringLiteral("Custom"));
    ASSERT_TRUE(shown("customGroup"));

    // Pasting 2500 characters keeps the first 2000, counted as the user sees them.
    auto* editor = find<QPlainTextEdit>("customInstructions");
    editor->setFocus();
    const QString flags = QString::fromUtf8("\U0001F1E9\U0001F1EA").repeated(2500);
    editor->insertPlainText(flags);
    const QString stored = m_defaults.string(QStringLiteral("LocalPolishCustomInstructions"));
    EXPECT_EQ(stored, QString::fromUtf8("\U0001F1E9\U0001F1EA").repeated(2000));
    EXPECT_EQ(editor->toPlainText(), stored);

    // Another mode hides the editor and keeps the instructions.
    chooseMode(QStringLiteral("Clean up"));
    EXPECT_FALSE(shown("customGroup"));
    EXPECT_EQ(m_defaults.string(QStringLiteral("LocalPolishCustomInstructions")), stored);

    // Only Clean up keeps questions from the model: the note promises it only in that mode.
    const QString promise = QStringLiteral("Questions are never sent to a model.");
    for (const auto& [mode, promised] : {std::pair{"Clean up", true}, {"Email", false}, {"Custom", false}}) {
        chooseMode(QString::fromUtf8(mode));
        const QString note = find<QLabel>("betaNote")->text();
        EXPECT_TRUE(note.startsWith(QStringLiteral("\u26A0\uFE0F Beta \u2014"))) << str(note);
        EXPECT_EQ(note.contains(promise), promised) << mode;
    }
    chooseMode(QStringLiteral("Clean up"));

    // Thinking off shows on while unset; the switches store what the user sets.
    auto* thinking = find<QCheckBox>("disableThinking");
    EXPECT_TRUE(thinking->isChecked());
    // The two switches of the options read as one kind: one size and weight of type.
    const QFont sibling = find<QCheckBox>("noTimeLimit")->font();
    EXPECT_EQ(thinking->font().pixelSize(), sibling.pixelSize());
    EXPECT_EQ(thinking->font().weight(), sibling.weight());
    EXPECT_FALSE(m_defaults.contains(QStringLiteral("LocalPolishDisableThinking")));
    click(thinking);
    EXPECT_FALSE(m_defaults.boolValue(QStringLiteral("LocalPolishDisableThinking"), true));
    click(find<QCheckBox>("noTimeLimit"));
    EXPECT_TRUE(m_defaults.boolValue(QStringLiteral("LocalPolishNoTimeLimit")));
}

// The set-up guide opens by itself while polish has no server to run on, and again at every setup while
// that lasts; once a local server serves a chat model it stays as the user leaves it, closed at first.
TEST_F(LocalPolishSectionTest, TheSetupGuideOpensByItselfOnlyWhileNoServerServesAChatModel) {
    m_lmStudio.answer(kModels, Answer::json(R"({"data":[{"id":"text-embedding-nomic-embed-text-v1.5"}]})"));
    turnOnWithServer();
    makeSection();
    show();
    auto* help = find<PolishSetupHelp>("polishSetupHelp");
    ASSERT_TRUE(help->isExpanded());
    EXPECT_EQ(help->lines().size(), 9);
    EXPECT_EQ(str(help->lines().value(1)), "1.  Install LM Studio (https://lmstudio.ai), or Ollama.");
    click(help->header());
    EXPECT_FALSE(help->isExpanded());
    EXPECT_FALSE(m_section->state().isSetupExpanded());
    m_section->hide();
    m_section->show();
    EXPECT_TRUE(eventually([&] { return help->isExpanded(); })) << "still nothing to polish with";

    m_lmStudio.answer(kModels, Answer::json(R"({"data":[{"id":"llama-3.2-3b-instruct"}]})"));
    makeSection();
    show();
    help = find<PolishSetupHelp>("polishSetupHelp");
    EXPECT_FALSE(help->isExpanded()) << "a server with a chat model needs no guide";
    click(help->header());
    m_section->hide();
    m_section->show();
    settle();
    EXPECT_TRUE(help->isExpanded()) << "as the user left it";
}

// Polish switched on with nothing to run it: the box shows the setting as it is (ticked), the line under
// it says what polish waits for, and the style can be chosen ahead and is stored; a click turns polish
// off, and on again.
TEST_F(LocalPolishSectionTest, WithNoEngineToRunPolishTheBoxStaysTickedSaysWhatItWaitsForAndTheStyleCanBeSetAhead) {
    turnOnWithServer();
    makeSection(false, false);
    show();
    auto* enable = find<QCheckBox>("enablePolish");
    EXPECT_FALSE(enable->isTristate());
    EXPECT_EQ(enable->checkState(), Qt::Checked);
    ASSERT_TRUE(shown("polishWaiting"));
    EXPECT_EQ(text("polishWaiting"),
              QStringLiteral("On, but waiting: polish starts once a local server has a chat model loaded."));
    EXPECT_TRUE(find<SegmentedPicker>("polishModes")->isEnabled());
    auto* noTimeLimit = find<QCheckBox>("noTimeLimit");
    EXPECT_TRUE(noTimeLimit->isEnabled());
    chooseMode(QStringLiteral("Email"));
    EXPECT_EQ(m_defaults.string(QStringLiteral("LocalPolishMode")), QStringLiteral("Email"));
    click(noTimeLimit);
    EXPECT_TRUE(m_defaults.boolValue(QStringLiteral("LocalPolishNoTimeLimit")));

    click(enable);
    EXPECT_FALSE(m_defaults.boolValue(QStringLiteral("LocalPolishEnabled")));
    EXPECT_EQ(enable->checkState(), Qt::Unchecked);
    EXPECT_FALSE(shown("polishWaiting"));
    click(enable);
    EXPECT_TRUE(m_defaults.boolValue(QStringLiteral("LocalPolishEnabled")));
    settle();
    EXPECT_EQ(enable->checkState(), Qt::Checked);
    EXPECT_TRUE(shown("polishWaiting"));

    // A server with a chat model: on and working, with what was chosen ahead.
    makeSection(true, false);
    show();
    enable = find<QCheckBox>("enablePolish");
    EXPECT_EQ(enable->checkState(), Qt::Checked);
    EXPECT_FALSE(shown("polishWaiting"));
    EXPECT_EQ(find<SegmentedPicker>("polishModes")->currentText(), QStringLiteral("Email"));
    EXPECT_TRUE(find<QCheckBox>("noTimeLimit")->isChecked());
}

// Every word the section shows about the server, with and without one, names it one way ("local
// server", or the applications by name), never in jargon, and says one thing once: the engine row's
// status gives way to the status row under it when both would report the same finding.
TEST_F(LocalPolishSectionTest, TheServerHasOneNameAndEachFindingIsSaidOnce) {
    turnOnWithServer();
    struct Case {
        bool lmStudioRuns;
        QStringList installed;
        bool rowStatusShown;
    };
    const Case cases[] = {{true, {}, false}, {false, {}, false}, {false, {QStringLiteral(".lmstudio")}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lmStudioRuns);
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
        makeSection(c.lmStudioRuns, false, c.installed);
        show();
        EXPECT_EQ(shown("serverBackendStatus"), c.rowStatusShown) << str(text("serverBackendStatus"));
        QStringList seen;
        for (const QLabel* label : m_section->findChildren<QLabel*>()) {
            if (label->isVisibleTo(m_section.get())) {
                seen << label->text();
            }
        }
        for (const QAbstractButton* button : m_section->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(m_section.get())) {
                seen << button->text() << button->toolTip();
            }
        }
        for (const QString& words : seen) {
            EXPECT_FALSE(words.contains(QStringLiteral("LLM"))) << str(words);
            EXPECT_FALSE(words.contains(QStringLiteral("chat server"), Qt::CaseInsensitive)) << str(words);
            EXPECT_FALSE(words.contains(QStringLiteral("instead of a built-in"))) << str(words);
        }
    }
}

// The guide's size of the recommended model is the one the model picker shows for it.
TEST_F(LocalPolishSectionTest, TheGuidesModelSizeAgreesWithThePicker) {
    turnOnWithServer();
    makeSection();
    show();
    auto* picker = find<QComboBox>("polishModel");
    const int recommended = picker->findData(QStringLiteral("llama-3.2-3b-instruct"));
    ASSERT_GE(recommended, 0);
    const QRegularExpression gigabytes(QStringLiteral("(\\d+(?:\\.\\d+)?) GB"));
    const auto inPicker = gigabytes.match(picker->itemText(recommended));
    ASSERT_TRUE(inPicker.hasMatch()) << str(picker->itemText(recommended));
    const QString step = find<PolishSetupHelp>("polishSetupHelp")->lines().value(2);
    ASSERT_TRUE(step.contains(QStringLiteral("Llama 3.2 3B Instruct"))) << str(step);
    const auto inGuide = gigabytes.match(step);
    ASSERT_TRUE(inGuide.hasMatch()) << str(step);
    EXPECT_EQ(str(inGuide.captured(0)), str(inPicker.captured(0)))
        << str(step) << " against " << str(picker->itemText(recommended));
}

// The guide's Ollama way names the thinking switch and says where it is: the place it names is where the
// section draws the switch once a model is found.
TEST_F(LocalPolishSectionTest, TheGuideSaysWhereTheThinkingSwitchIs) {
    turnOnWithServer();
    makeSection();
    show();
    ASSERT_TRUE(shown("disableThinking"));
    auto* help = find<PolishSetupHelp>("polishSetupHelp");
    help->setExpanded(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString line = help->lines().value(7);
    ASSERT_TRUE(line.contains(QStringLiteral("\"Disable model thinking\""))) << str(line);
    auto* toggle = find<QWidget>("disableThinking");
    const int switchBottom = toggle->mapTo(m_section.get(), QPoint(0, toggle->height())).y();
    const int guideTop = help->mapTo(m_section.get(), QPoint()).y();
    ASSERT_LE(switchBottom, guideTop) << "the switch stands above the guide";
    EXPECT_TRUE(line.contains(QStringLiteral("above this guide"))) << str(line);
    EXPECT_FALSE(line.contains(QStringLiteral("below"))) << str(line);
}

// The guide is steps a user follows one by one: each number in a column of its own, so the steps' words
// line up with each other and with the warnings under them; the Ollama way and the tip stand apart, across.
// The modes keep the air around their words that the picker asks for.
TEST_F(LocalPolishSectionTest, TheSetupGuideIsStepsAndTheModesKeepTheirAir) {
    m_lmStudio.answer(kModels, Answer::json(R"({"data":[]})"));
    turnOnWithServer();
    makeSection();
    show();
    auto* help = find<PolishSetupHelp>("polishSetupHelp");
    ASSERT_TRUE(help->isExpanded());
    const auto left = [&](int line) { return help->lineWords(line)->mapTo(help, QPoint(0, 0)).x(); };
    const auto top = [&](int line) { return help->lineWords(line)->mapTo(help, QPoint(0, 0)).y(); };
    const auto bottom = [&](int line) { return top(line) + help->lineWords(line)->height(); };
    struct Case {
        int line;
        const char* number;  // empty: none
        bool inStepColumn;
    };
    const Case cases[] = {
        {0, "", false},  {1, "1.", true}, {2, "2.", true}, {3, "", true},  // a warning about step 2
        {4, "3.", true}, {5, "4.", true}, {6, "", true},                   // a warning about step 4
        {7, "", false},  {8, "", false},
    };
    ASSERT_EQ(help->lines().size(), static_cast<qsizetype>(std::size(cases)));
    const int across = left(0);
    const int steps = left(1);
    EXPECT_GT(steps, across) << "the numbers stand in a column before the steps' words";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QLabel* number = help->lineNumber(c.line);
        EXPECT_EQ(number != nullptr ? number->text() : QString(), QString::fromLatin1(c.number));
        if (number != nullptr) {
            EXPECT_LT(number->mapTo(help, QPoint(number->width(), 0)).x(), steps);
            EXPECT_FALSE(help->lineWords(c.line)->text().startsWith(number->text())) << "said once";
        }
        EXPECT_EQ(left(c.line), c.inStepColumn ? steps : across);
    }
    EXPECT_EQ(str(help->lines().value(1)), "1.  Install LM Studio (https://lmstudio.ai), or Ollama.");
    // A warning's sign alone takes the warning's colour; the words and their bold lead keep the line's
    // own, so the guide reads in one accent.
    for (const int warning : {3, 6}) {
        SCOPED_TRACE(warning);
        QTextDocument shown;
        shown.setHtml(help->lineWords(warning)->text());
        QString coloured;
        for (QTextBlock block = shown.begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                if (fragment.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush)) {
                    coloured += fragment.fragment().text();
                }
            }
        }
        EXPECT_EQ(str(coloured), str(QStringLiteral("\u26A0\uFE0F")));
    }
    // The Ollama way is set further apart from the last step than the steps are from each other.
    EXPECT_GT(top(7) - bottom(6), top(5) - bottom(4));

    auto* modes = find<SegmentedPicker>("polishModes");
    EXPECT_GE(modes->width(), modes->sizeHint().width());
}
