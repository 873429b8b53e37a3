// The models page on the test session's X server over a real controller, settings store and notes:
// what a user sees, and what each click stores or starts.
#include "../AppearanceSwitch.h"
#include "../ApplicationFont.h"
#include "../TestViewEnvironment.h"
#include "../UiTestHelpers.h"
#include "platform/base/UserDefaults.h"
#include "recognition/PredefinedModels.h"
#include "support/Eventually.h"
#include "support/FakeFileManager.h"
#include "support/FileDialogAnswer.h"
#include "support/Fixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/OpenedUrls.h"
#include "support/UnnamedIconButtons.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/models/AutoSwitchNotice.h"
#include "ui/models/DownloadProgressView.h"
#include "ui/models/ModelBadge.h"
#include "ui/models/ModelButton.h"
#include "ui/models/ModelCard.h"
#include "ui/models/ModelInfoBar.h"
#include "ui/models/ModelManagementView.h"
#include "ui/models/ModelPageColors.h"
#include "ui/models/SectionHeader.h"
#include "ui/models/StatisticBar.h"
#include "ui/models/SystemSpeechBanner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kLite = QStringLiteral("ggml-large-v3-turbo-q5_0");
const QString kFast = QStringLiteral("ggml-large-v3-turbo");
const QString kLarge = QStringLiteral("ggml-large-v3");
const QString kSystem = QStringLiteral("apple-speech");
const QStringList kGuardKeys = {PerformanceGuardKeys::autoSwitched,         PerformanceGuardKeys::previousModelName,
                                PerformanceGuardKeys::switchElapsedSeconds, PerformanceGuardKeys::switchDate,
                                PerformanceGuardKeys::strikeCount,          PerformanceGuardKeys::lastStrikeDate};

TranscriptionModel catalogueModel(const QString& name) {
    for (const TranscriptionModel& model : PredefinedModels::predefinedModels()) {
        if (model.name() == name) {
            return model;
        }
    }
    ADD_FAILURE() << "no catalogueModel model " << name.toStdString();
    return PredefinedModels::predefinedModels().first();
}

QByteArray tinyModel() {
    QFile file(Fixtures::path(QStringLiteral("speech/for-tests-ggml-tiny.bin")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class ModelManagementViewTest : public ::testing::Test {
protected:
    void TearDown() override {
        m_page.reset();
        FakeClock::flushQueuedWork();
    }

    ModelManagementView& open(bool systemSpeechInstalled = true, double totalRAMGB = 17.9) {
        m_page.reset();
        ModelManagementView::Options options;
        options.systemSpeechInstalled = [systemSpeechInstalled] { return systemSpeechInstalled; };
        // As Debian's package: US English only.
        options.systemSpeechLocales = [systemSpeechInstalled] {
            return systemSpeechInstalled ? QStringList{QStringLiteral("en-US")} : QStringList();
        };
        if (!m_realPicker) {
            options.chooseImportFile = [this](QWidget*) { return m_importResult; };
        }
        SystemCapabilities machine;
        machine.chipName = QStringLiteral("Apple M2 Pro");
        machine.totalRAMGB = totalRAMGB;
        machine.cpuCoreCount = 8;
        options.system = machine;
        m_page = std::make_unique<ModelManagementView>(m_env.view(), options);
        m_page->resize(950, 1100);
        m_page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        return *m_page;
    }

    // A model file in the models folder, found as at a start.
    QString placeModelFile(const QString& name) {
        const QString path = QDir(state().modelsDirectory()).filePath(name + QStringLiteral(".bin"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tinyModel());
        file.close();
        state().loadAvailableModels();
        state().refreshAllAvailableModels();
        return path;
    }

    void storeSwitch(const QString& previous, double elapsed) {
        UserDefaults& defaults = m_env.defaults();
        defaults.setBool(PerformanceGuardKeys::autoSwitched, true);
        defaults.setString(PerformanceGuardKeys::previousModelName, previous);
        defaults.setDouble(PerformanceGuardKeys::switchElapsedSeconds, elapsed);
        defaults.setDate(PerformanceGuardKeys::switchDate, m_env.clock().wallNow());
        defaults.setInteger(PerformanceGuardKeys::strikeCount, 1);
        defaults.setDate(PerformanceGuardKeys::lastStrikeDate, m_env.clock().wallNow());
    }

    QStringList storedGuardKeys() {
        QStringList stored;
        for (const QString& key : kGuardKeys) {
            if (m_env.defaults().contains(key)) {
                stored << key;
            }
        }
        return stored;
    }

    QString note() {
        return state().notes().isVisible() ? state().notes().currentTitle().value_or(QString()) : QString();
    }

    QStringList cardNames() {
        QStringList names;
        for (ModelCard* card : m_page->localModelCards()) {
            names << card->inputs().model.displayName();
        }
        return names;
    }

    static void click(QWidget* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    ViewTestState& state() { return m_env.state(); }

    TestViewEnvironment m_env;
    std::unique_ptr<ModelManagementView> m_page;
    ModelActions::ImportResult m_importResult;
    bool m_realPicker = false;  // the page's own file dialog, not m_importResult
};

TEST_F(ModelManagementViewTest, InfoBarShowsTheModelInUseAndThisMachine) {
    ModelManagementView& page = open();
    TextLabel* model = page.infoBar()->currentModelLabel();
    EXPECT_EQ(model->text(), state().currentTranscriptionModel()->displayName());
    EXPECT_EQ(page.infoBar()->chipText(), QStringLiteral("M2 Pro"));
    EXPECT_EQ(page.infoBar()->machineText(), QStringLiteral("17 GB · 8 cores"));

    state().setDefaultTranscriptionModel(catalogueModel(kFast));
    EXPECT_EQ(model->text(), QStringLiteral("Whisper Fast"));
    EXPECT_EQ(model->textColour(), QVColors::tone(QVColors::Tone::primary, page.palette()));

    // Deleting the model in use leaves none.
    placeModelFile(kFast);
    ASSERT_TRUE(eventually([&] { return page.cardFor(kFast)->deleteButton() != nullptr; }));
    click(page.cardFor(kFast)->deleteButton());
    ASSERT_TRUE(eventually([&] { return !state().currentTranscriptionModel().has_value(); }));
    EXPECT_EQ(model->text(), QStringLiteral("None"));
    EXPECT_EQ(model->textColour(), QVColors::tone(QVColors::Tone::secondary, page.palette()));
    EXPECT_EQ(page.infoBar()->languagePicker()->count(), 101);
}

// The speed and accuracy columns stand at one place on every card, whatever the size beside them says.
TEST_F(ModelManagementViewTest, TheStatisticsOfEveryCardLineUp) {
    ModelManagementView& page = open();
    std::set<int> speedColumns;
    std::set<int> accuracyColumns;
    for (ModelCard* card : page.localModelCards()) {
        const QList<StatisticBar*> bars = card->findChildren<StatisticBar*>();
        ASSERT_EQ(bars.size(), 2);
        speedColumns.insert(bars[0]->mapTo(&page, QPoint(0, 0)).x());
        accuracyColumns.insert(bars[1]->mapTo(&page, QPoint(0, 0)).x());
    }
    ASSERT_GE(page.localModelCards().size(), 3);
    EXPECT_EQ(speedColumns.size(), 1U);
    EXPECT_EQ(accuracyColumns.size(), 1U);
}

// A long processor name is shown whole while the bar has room: the language picker keeps its own width
// and the model and the machine share the rest.
TEST_F(ModelManagementViewTest, ALongProcessorNameIsShownWholeBesideTheLanguagePicker) {
    ModelManagementView::Options options;
    options.systemSpeechInstalled = [] { return true; };
    SystemCapabilities machine;
    machine.chipName = QStringLiteral("AMD Ryzen 7 7840U w/ Radeon 780M Graphics");
    machine.totalRAMGB = 32;
    machine.cpuCoreCount = 16;
    options.system = machine;
    ModelManagementView page(m_env.view(), options);
    page.resize(750, 900);  // the window's width beside the sidebar
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_FALSE(page.infoBar()->chipLabel()->isElided());
    EXPECT_FALSE(page.infoBar()->currentModelLabel()->isElided());
    const QComboBox* picker = page.infoBar()->languagePicker();
    EXPECT_GE(picker->width(), std::min(picker->sizeHint().width(), picker->maximumWidth())) << "not squeezed";

    // With a larger desktop font the bar has no room for both names: the processor's is cut, the model
    // in use keeps its own ("Whisper L…" told the user nothing).
    {
        const ApplicationFont restore;
        ApplicationFont::setPixels(16);
        ModelManagementView large(m_env.view(), options);
        large.resize(750, 900);
        large.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&large));
        EXPECT_FALSE(large.infoBar()->currentModelLabel()->isElided())
            << large.infoBar()->currentModelLabel()->text().toStdString();
        EXPECT_TRUE(large.infoBar()->chipLabel()->isElided()) << "the processor gives way";
    }
}

// Switching the appearance while the page is shown recolours its hued notices: a card's warning and
// first-load notice and the seal beside the model in use are drawn in the new appearance's hues.
TEST_F(ModelManagementViewTest, NoticeHuesFollowAnAppearanceChangeWhileShown) {
    Appearance::apply(QStringLiteral("light"));
    state().setDefaultTranscriptionModel(catalogueModel(kLite));
    placeModelFile(kLite);  // in use, so the bar shows its green seal
    // Little memory, so the larger models carry a warning.
    ModelManagementView& page = open(true, 4);
    ModelCard* warned = nullptr;
    for (ModelCard* card : page.localModelCards()) {
        if (!card->warningText().isEmpty()) {
            warned = card;
        }
    }
    ASSERT_NE(warned, nullptr);
    ASSERT_FALSE(page.localModelsHeader()->noteText().isEmpty());
    const ModelPageColor warningHue = warned->content().warning->color;

    switchAppearanceBothWays([&](const QPalette& palette) {
        EXPECT_EQ(warned->warningColour(), ModelPageColors::color(warningHue, palette));
        EXPECT_EQ(page.localModelsHeader()->noteColour(), ModelPageColors::color(ModelPageColor::orange, palette));
        EXPECT_EQ(page.infoBar()->currentModelSymbol()->colour(), QVColors::hue(QVColors::Hue::green, palette));
    });
    // The hues of the two appearances differ, or this would show nothing.
    EXPECT_NE(ModelPageColors::color(warningHue, Appearance::darkPalette()),
              ModelPageColors::color(warningHue, Appearance::lightPalette()));
}

// Every badge's word reads on its capsule, as drawn on the page in either appearance (the bright dark
// shades stand out less from their own tint), and the capsule and its symbol grow with the desktop's font.
TEST_F(ModelManagementViewTest, EveryBadgeReadsOnItsCapsuleAndGrowsWithTheFont) {
    const auto contrastIn = [](const QImage& picture) {
        std::map<QRgb, int> counts;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                ++counts[picture.pixel(x, y)];
            }
        }
        const QColor plate =
            QColor::fromRgb(std::max_element(counts.cbegin(), counts.cend(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                            })->first);
        double best = 1.0;
        for (const auto& [pixel, count] : counts) {
            best = std::max(best, QVColors::contrast(QColor::fromRgb(pixel), plate));
        }
        return best;
    };
    state().setDefaultTranscriptionModel(catalogueModel(kLite));  // chosen, not on disk
    for (const char* mode : {"light", "dark"}) {
        SCOPED_TRACE(mode);
        Appearance::apply(QString::fromLatin1(mode));
        ModelManagementView& page = open(true, 4);  // little memory: "Low RAM" in red as well
        QStringList seen;
        for (ModelBadge* badge : page.findChildren<ModelBadge*>()) {
            if (!badge->isVisible() || badge->text().isEmpty()) {
                continue;
            }
            seen << badge->text();
            const QImage drawn = page.grab(QRect(badge->mapTo(&page, QPoint(0, 0)), badge->size()))
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            EXPECT_GE(contrastIn(drawn), QVColors::kTextContrast) << badge->text().toStdString();
        }
        EXPECT_TRUE(seen.contains(QStringLiteral("Selected \u00b7 Not Downloaded"))) << seen.join(u',').toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("Low RAM"))) << seen.join(u',').toStdString();
    }
    Appearance::apply(QStringLiteral("light"));

    // The pill with and without its symbol: the difference is the symbol and the room beside it.
    const auto measure = [] {
        ModelBadge word(QStringLiteral("Active"), ModelPageColor::green, ModelBadge::Kind::filled);
        ModelBadge pill(QStringLiteral("Active"), ModelPageColor::green, ModelBadge::Kind::filled);
        pill.setSymbol(QStringLiteral("checkmark.circle.fill"));
        return std::pair{pill.sizeHint(), pill.sizeHint().width() - word.sizeHint().width()};
    };
    ApplicationFont font;
    const auto [designed, designedSymbol] = measure();
    ApplicationFont::setPixels(20);
    const auto [grown, grownSymbol] = measure();
    EXPECT_GT(grown.height(), designed.height());
    EXPECT_GT(grownSymbol, designedSymbol);
}

TEST_F(ModelManagementViewTest, LanguagePickerStoresOnlyWhatTheUserPicks) {
    ModelManagementView& page = open();
    QComboBox* picker = page.infoBar()->languagePicker();
    EXPECT_EQ(picker->count(), 101);
    EXPECT_EQ(picker->currentText(), QStringLiteral("English"));
    EXPECT_LE(picker->maximumWidth(), 150);
    EXPECT_FALSE(m_env.defaults().contains(ModelManagementView::selectedLanguageKey)) << "opening stores nothing";

    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_EQ(m_env.defaults().string(ModelManagementView::selectedLanguageKey), picker->currentData().toString());
    EXPECT_NE(picker->currentData().toString(), QStringLiteral("en"));

    EXPECT_EQ(page.languageNoteText(), QString()) << "a whisper model needs no word on its languages";

    // System Speech offers what its installed package recognises, shows the language it will use for a
    // stored one it does not have, and says why; the stored choice is not rewritten, across a model change.
    m_env.defaults().setString(ModelManagementView::selectedLanguageKey, QStringLiteral("de"));
    state().setDefaultTranscriptionModel(catalogueModel(kSystem));
    ModelManagementView& system = open();
    picker = system.infoBar()->languagePicker();
    EXPECT_EQ(picker->count(), 1);
    EXPECT_EQ(picker->currentText(), QStringLiteral("English"));
    EXPECT_EQ(system.languageNoteText(),
              QStringLiteral("System Speech recognizes only English here: the language of its installed package. "
                             "The Whisper models recognize every language."));
    state().setDefaultTranscriptionModel(catalogueModel(kLarge));
    EXPECT_EQ(picker->count(), 101);
    EXPECT_EQ(picker->currentText(), QStringLiteral("German"));
    EXPECT_EQ(system.languageNoteText(), QString());
    EXPECT_EQ(m_env.defaults().string(ModelManagementView::selectedLanguageKey), QStringLiteral("de"));
}

// Picking a language the system speech engine does not recognise here puts that on its card, beside its
// Select: selecting it would go on dictating in English.
TEST_F(ModelManagementViewTest, SystemSpeechCardSaysWhenItWouldNotDictateTheLanguage) {
    placeModelFile(kLite);
    state().setDefaultTranscriptionModel(catalogueModel(kLite));
    ModelManagementView& page = open();
    ModelCard* system = page.cardFor(kSystem);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->warningText(), QString());

    QComboBox* picker = page.infoBar()->languagePicker();
    picker->setFocus();
    QTest::keyClicks(picker, QStringLiteral("Dutch"));
    ASSERT_EQ(picker->currentText(), QStringLiteral("Dutch"));
    EXPECT_EQ(system->warningText(),
              QStringLiteral("Recognizes only English here \u2014 dictating in Dutch needs a Whisper model"));
    EXPECT_NE(system->selectButton(), nullptr) << "the choice stays the user's";

    QTest::keyClick(picker, Qt::Key_Down);  // the next language by name
    ASSERT_EQ(picker->currentText(), QStringLiteral("English"));
    EXPECT_EQ(system->warningText(), QString());

    // In use, the page's note under the picker says it instead.
    m_env.defaults().setString(ModelManagementView::selectedLanguageKey, QStringLiteral("nl"));
    state().setDefaultTranscriptionModel(catalogueModel(kSystem));
    ModelManagementView& reopened = open();
    EXPECT_EQ(reopened.cardFor(kSystem)->warningText(), QString());
    EXPECT_FALSE(reopened.languageNoteText().isEmpty());
}

TEST_F(ModelManagementViewTest, SwitchNoticeFollowsTheStoredPreviousModel) {
    state().setDefaultTranscriptionModel(catalogueModel(kSystem));  // where the guard's switch leaves dictation
    placeModelFile(kLarge);  // the model the guard switched away from was in use, so on disk
    ModelManagementView& page = open();
    EXPECT_EQ(page.notice(), nullptr);

    const struct {
        QString stored;
        bool shown;
    } cases[] = {
        {kLarge, true},
        {QStringLiteral("GGML-large-v3"), false},
        {QStringLiteral("imported-model-whose-file-is-gone"), false},
    };
    for (const auto& c : cases) {
        storeSwitch(c.stored, 7.5);
        EXPECT_EQ(page.notice() != nullptr, c.shown) << c.stored.toStdString();
        EXPECT_TRUE(m_env.defaults().contains(PerformanceGuardKeys::previousModelName)) << "the page keeps the keys";
    }

    // The notice suggests trying Whisper Large again; its card neither marks it "Slow" nor advises a
    // smaller model meanwhile, and does both again once the notice is gone.
    const QString slow =
        QStringLiteral("May run slowly on your computer — consider a smaller model for best performance");
    const auto badgeOf = [&page](const QString& name) {
        const ModelBadge* badge = page.cardFor(name)->badge();
        return badge ? badge->text() : QString();
    };
    state().performanceGuard().rearm();
    ASSERT_EQ(page.notice(), nullptr);
    EXPECT_EQ(page.cardFor(kLarge)->warningText(), slow);
    EXPECT_EQ(badgeOf(kLarge), QStringLiteral("Slow"));
    storeSwitch(kLarge, 7.5);
    ASSERT_NE(page.notice(), nullptr);
    EXPECT_EQ(page.cardFor(kLarge)->warningText(), QString());
    EXPECT_EQ(badgeOf(kLarge), QString());
    EXPECT_TRUE(page.notice()->message().contains(QStringLiteral("because transcription took 8 seconds")));
    EXPECT_EQ(page.notice()->switchBackButton()->text(), QStringLiteral("Switch back to Whisper Large"));
    m_env.defaults().setDouble(PerformanceGuardKeys::switchElapsedSeconds, 0);
    EXPECT_FALSE(page.notice()->message().contains(QStringLiteral("because")));
    m_env.defaults().setString(PerformanceGuardKeys::switchDate, QStringLiteral("not a date"));
    EXPECT_FALSE(page.notice()->message().contains(QStringLiteral("(")));

    // Anyone else re-arming the guard takes the notice away.
    state().performanceGuard().rearm();
    EXPECT_EQ(page.notice(), nullptr);
    EXPECT_EQ(page.cardFor(kLarge)->warningText(), slow);
    EXPECT_EQ(badgeOf(kLarge), QStringLiteral("Slow"));

    // So does dictation back on a whisper model, even where the stored switch outlived it: "Switched to
    // System Speech" above "Currently Using Whisper Lite" would contradict itself.
    storeSwitch(kLarge, 7.5);
    ASSERT_NE(page.notice(), nullptr);
    state().setDefaultTranscriptionModel(catalogueModel(kLite));
    EXPECT_EQ(page.notice(), nullptr);
    state().setDefaultTranscriptionModel(catalogueModel(kSystem));
    EXPECT_NE(page.notice(), nullptr);
}

TEST_F(ModelManagementViewTest, SwitchNoticeAnswers) {
    state().setDefaultTranscriptionModel(catalogueModel(kSystem));
    placeModelFile(kLarge);
    storeSwitch(kLarge, 12);
    ModelManagementView& page = open();
    ASSERT_NE(page.notice(), nullptr);
    click(page.notice()->keepButton());
    EXPECT_EQ(page.notice(), nullptr);
    EXPECT_EQ(storedGuardKeys(), (QStringList{PerformanceGuardKeys::autoSwitched, PerformanceGuardKeys::strikeCount,
                                              PerformanceGuardKeys::lastStrikeDate}));
    EXPECT_EQ(state().currentTranscriptionModel()->name(), kSystem);
    EXPECT_EQ(note(), QString());

    storeSwitch(kLarge, 12);
    ASSERT_NE(page.notice(), nullptr);
    click(page.notice()->switchBackButton());
    EXPECT_EQ(page.notice(), nullptr);
    EXPECT_EQ(storedGuardKeys(), QStringList());
    EXPECT_EQ(state().currentTranscriptionModel()->name(), kLarge);
    EXPECT_EQ(note(), QStringLiteral("Selected Whisper Large"));
    EXPECT_EQ(m_env.defaults().string(QStringLiteral("SelectedTranscriptionModel")), kLarge);
}

// The notice offers to switch back only to a model on disk: one deleted since the switch would leave
// dictation without a model. It says how to have it back, and the button returns with the file.
TEST_F(ModelManagementViewTest, SwitchNoticeOffersOnlyAModelOnDisk) {
    state().setDefaultTranscriptionModel(catalogueModel(kSystem));
    const QString file = placeModelFile(kLarge);
    storeSwitch(kLarge, 12);
    ModelManagementView& page = open();
    ASSERT_NE(page.notice(), nullptr);
    ASSERT_NE(page.notice()->switchBackButton(), nullptr);
    EXPECT_FALSE(page.notice()->message().contains(QStringLiteral("download")));

    ASSERT_TRUE(QFile::remove(file));
    state().loadAvailableModels();
    ASSERT_NE(page.notice(), nullptr);
    EXPECT_EQ(page.notice()->switchBackButton(), nullptr);
    EXPECT_TRUE(page.notice()->message().endsWith(
        QStringLiteral("Whisper Large is no longer downloaded: download it below to switch back.")));
    ASSERT_NE(page.notice()->keepButton(), nullptr);
    // Every button the notice still shows names a model on disk, or none.
    for (const QPushButton* button : page.notice()->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->text().contains(QStringLiteral("Whisper Large"))) << button->text().toStdString();
    }

    placeModelFile(kLarge);
    ASSERT_NE(page.notice(), nullptr);
    ASSERT_NE(page.notice()->switchBackButton(), nullptr);
    EXPECT_EQ(page.notice()->switchBackButton()->text(), QStringLiteral("Switch back to Whisper Large"));
}

TEST_F(ModelManagementViewTest, SystemSpeechSectionInItsTwoForms) {
    storeSwitch(kLarge, 9);
    ModelManagementView& page = open(true);
    EXPECT_EQ(page.systemSpeechHeader()->title(), QStringLiteral("System Speech"));
    EXPECT_EQ(page.systemSpeechHeader()->badge()->text(), QStringLiteral("Available"));
    EXPECT_EQ(page.systemSpeechHeader()->badge()->color(), ModelPageColor::green);
    EXPECT_EQ(page.systemSpeechHeader()->subtitle(),
              QStringLiteral("Native Linux transcription \u2014 fast, offline, no download"));
    EXPECT_EQ(page.systemSpeechBanner(), nullptr);
    ModelCard* card = page.systemSpeechCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->downloadButton(), nullptr);
    EXPECT_EQ(card->deleteButton(), nullptr);
    EXPECT_EQ(card->fileManagerButton(), nullptr);
    EXPECT_EQ(card->badge(), nullptr);
    EXPECT_FALSE(card->showsStatistics());
    // The whisper models' first-load notice is said once, under their section's title, and on no card.
    EXPECT_EQ(page.localModelsHeader()->noteText(),
              QStringLiteral("First transcription may take 10+ seconds while the model loads into memory"));
    int shown = 0;
    for (const TextLabel* label : page.findChildren<TextLabel*>()) {
        shown += label->isVisibleTo(&page) && label->text().startsWith(QStringLiteral("First transcription")) ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);

    // Choosing the system engine leaves the guard's keys, and the notice, where they are.
    click(card->selectButton());
    EXPECT_EQ(state().currentTranscriptionModel()->name(), kSystem);
    EXPECT_EQ(note(), QStringLiteral("Selected System Speech"));
    EXPECT_EQ(storedGuardKeys(), kGuardKeys);
    EXPECT_NE(page.notice(), nullptr);
    EXPECT_NE(card->activePill(), nullptr);
    EXPECT_EQ(card->selectButton(), nullptr);
    EXPECT_TRUE(card->showsCurrentStrip());

    ModelManagementView& without = open(false);
    EXPECT_EQ(without.systemSpeechHeader()->badge()->text(), QStringLiteral("Not Installed"));
    EXPECT_EQ(without.systemSpeechHeader()->badge()->color(), ModelPageColor::orange);
    EXPECT_EQ(without.systemSpeechHeader()->subtitle(), QStringLiteral("Requires the pocketsphinx-en-us package"));
    EXPECT_EQ(without.systemSpeechCard(), nullptr);
    ASSERT_NE(without.systemSpeechBanner(), nullptr);
    // The package is named once, by the header; the banner under it does not name it again.
    QStringList naming;
    for (const TextLabel* label : without.findChildren<TextLabel*>()) {
        if (label->isVisibleTo(&without) && label->text().contains(QStringLiteral("pocketsphinx"))) {
            naming << label->text();
        }
    }
    EXPECT_EQ(naming, QStringList{QStringLiteral("Requires the pocketsphinx-en-us package")});
    OpenedUrls browser({QStringLiteral("https")});
    click(without.systemSpeechBanner()->learnButton());
    EXPECT_EQ(browser.urls,
              QList<QUrl>{QUrl(QStringLiteral("https://packages.debian.org/bookworm/pocketsphinx-en-us"))});
}

TEST_F(ModelManagementViewTest, LocalCardsSelectRevealAndDeleteTheirModels) {
    ModelManagementView& page = open();
    EXPECT_EQ(cardNames(), (QStringList{"Whisper Lite", "Whisper Fast", "Whisper Large"}));
    EXPECT_EQ(page.localModelsHeader()->badge()->text(), QStringLiteral("Whisper"));
    ModelCard* fast = page.cardFor(kFast);
    ASSERT_NE(fast, nullptr);
    EXPECT_NE(fast->downloadButton(), nullptr);
    EXPECT_EQ(fast->fileManagerButton(), nullptr);

    const QString path = placeModelFile(kFast);
    fast = page.cardFor(kFast);
    EXPECT_EQ(fast->downloadButton(), nullptr);
    EXPECT_NE(fast->deleteButton(), nullptr);

    storeSwitch(kLarge, 9);
    click(fast->selectButton());
    EXPECT_EQ(state().currentTranscriptionModel()->name(), kFast);
    EXPECT_EQ(note(), QStringLiteral("Selected Whisper Fast"));
    EXPECT_EQ(storedGuardKeys(), QStringList()) << "a local model re-arms the guard";
    EXPECT_NE(fast->activePill(), nullptr);
    EXPECT_EQ(fast->selectButton(), nullptr);
    EXPECT_NE(fast->deleteButton(), nullptr) << "the current model can still be deleted";

    {
        FakeFileManager fileManager;
        ASSERT_TRUE(fileManager.registered());
        click(fast->fileManagerButton());
        ASSERT_TRUE(eventually([&] { return !fileManager.shown().isEmpty(); }));
        EXPECT_EQ(fileManager.shown().first(), QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
    }

    // Refused while a dictation runs: the note and the card say why, and the file stays.
    state().setRecordingState(RecordingState::transcribing);
    click(fast->deleteButton());
    const QString refusal = QStringLiteral(
        "Whisper Fast was not deleted: a dictation is using it. Delete it once "
        "the dictation has finished.");
    ASSERT_TRUE(eventually([&] { return note() == refusal; })) << note().toStdString();
    EXPECT_EQ(page.cardFor(kFast)->failureText(), refusal);
    EXPECT_TRUE(QFile::exists(path));
    state().setRecordingState(RecordingState::idle);

    click(page.cardFor(kFast)->deleteButton());
    ASSERT_TRUE(eventually([&] { return note() == QStringLiteral("Deleted Whisper Fast"); }));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(state().currentTranscriptionModel().has_value());
    EXPECT_EQ(page.infoBar()->currentModelLabel()->text(), QStringLiteral("None"));
    fast = page.cardFor(kFast);
    EXPECT_EQ(fast->activePill(), nullptr);
    EXPECT_NE(fast->downloadButton(), nullptr);
}

TEST_F(ModelManagementViewTest, ImportGoesThroughThePickerAndReportsItsOutcome) {
    ModelManagementView& page = open();
    EXPECT_EQ(page.importButton()->toolTip(), QStringLiteral("Import a local .bin whisper model file"));

    m_importResult = {};
    click(page.importButton());
    EXPECT_EQ(note(), QString());

    m_importResult = {{}, QStringLiteral("The folder cannot be read")};
    click(page.importButton());
    EXPECT_EQ(note(), QStringLiteral("Import failed: The folder cannot be read"));
    EXPECT_EQ(page.importFailureText(), QStringLiteral("The file could not be chosen: the folder cannot be read."));

    // A file that is no model: the page says so above its button, in a whole sentence.
    QTemporaryDir picked;
    const QString notes = picked.filePath(QStringLiteral("notes.bin"));
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text");
    text.close();
    m_importResult = {{notes}, std::nullopt};
    click(page.importButton());
    ASSERT_TRUE(eventually([&] { return !page.importFailureText().isEmpty(); }));
    EXPECT_EQ(page.importFailureText(),
              QStringLiteral("\u201Cnotes.bin\u201D was not imported: the file is not a Whisper model file."));

    // A file under a catalogue name marks that card downloaded; only the first chosen file counts.
    QTemporaryDir source;
    const QString fast = source.filePath(kFast + QStringLiteral(".bin"));
    QFile file(fast);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tinyModel());
    file.close();
    m_importResult = {{fast, source.filePath(QStringLiteral("second.bin"))}, std::nullopt};
    click(page.importButton());
    ASSERT_TRUE(eventually([&] { return note() == QStringLiteral("Imported ") + kFast + QStringLiteral(".bin"); }));
    EXPECT_EQ(page.importFailureText(), QString()) << "a new import clears the last failure";
    EXPECT_NE(page.cardFor(kFast)->fileManagerButton(), nullptr);
    EXPECT_EQ(state().availableModels().size(), 1);

    // A file under any other name gets a card of its own, after the catalogue's.
    const QString mine = source.filePath(QStringLiteral("dutch-tuned.bin"));
    ASSERT_TRUE(QFile::copy(fast, mine));
    m_importResult = {{mine}, std::nullopt};
    click(page.importButton());
    ASSERT_TRUE(eventually([&] { return page.cardFor(QStringLiteral("dutch-tuned")) != nullptr; }));
    EXPECT_EQ(cardNames(), (QStringList{"Whisper Lite", "Whisper Fast", "Whisper Large", "dutch-tuned"}));
    ModelCard* imported = page.cardFor(QStringLiteral("dutch-tuned"));
    EXPECT_NE(imported->selectButton(), nullptr);
    EXPECT_NE(imported->deleteButton(), nullptr);
    EXPECT_NE(imported->fileManagerButton(), nullptr);
    EXPECT_EQ(imported->downloadButton(), nullptr);
    EXPECT_FALSE(imported->showsStatistics());
    click(imported->selectButton());
    EXPECT_EQ(state().currentTranscriptionModel()->name(), QStringLiteral("dutch-tuned"));
    EXPECT_NE(page.cardFor(QStringLiteral("dutch-tuned"))->activePill(), nullptr);
    click(page.cardFor(QStringLiteral("dutch-tuned"))->deleteButton());
    ASSERT_TRUE(eventually([&] { return page.cardFor(QStringLiteral("dutch-tuned")) == nullptr; }));
}

// An import is confirmed where the model now is: its card says where it came from and what to do with it,
// is brought into view however far down the list it lands, and its Select has the keyboard.
TEST_F(ModelManagementViewTest, AnImportedModelIsConfirmedOnItsCardInViewAndOfferedForUse) {
    ModelManagementView& page = open();
    page.resize(950, 560);  // the end of the list out of view
    QTemporaryDir source;
    const QString mine = source.filePath(QStringLiteral("dutch-tuned.bin"));
    const QString fast = source.filePath(kFast + QStringLiteral(".bin"));
    for (const QString& path : {mine, fast}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tinyModel());
    }
    const auto seenWhole = [&](const QWidget* card) { return card->visibleRegion().boundingRect() == card->rect(); };

    struct Step {
        QString file;
        QString model;
        QString others;  // a card confirmed before, which no longer says so
    };
    const Step steps[] = {
        {mine, QStringLiteral("dutch-tuned"), QString()},
        {fast, kFast, QStringLiteral("dutch-tuned")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.model.toStdString());
        page.scrollArea()->verticalScrollBar()->setValue(0);
        m_importResult = {{step.file}, std::nullopt};
        click(page.importButton());
        ASSERT_TRUE(eventually([&] {
            const ModelCard* card = page.cardFor(step.model);
            return card != nullptr && !card->importNoteText().isEmpty();
        }));
        ModelCard* card = page.cardFor(step.model);
        EXPECT_EQ(card->importNoteText(), QStringLiteral("Imported from \u201C") + QFileInfo(step.file).fileName() +
                                              QStringLiteral("\u201D. Select it to dictate with it."));
        // The page scrolls once the card's new note is laid out, which a loaded machine may do after the
        // note shows.
        EXPECT_TRUE(eventually([&] { return seenWhole(card); })) << "the card is scrolled into view";
        ASSERT_NE(card->selectButton(), nullptr);
        EXPECT_EQ(page.focusWidget(), card->selectButton());
        if (!step.others.isEmpty()) {
            EXPECT_EQ(page.cardFor(step.others)->importNoteText(), QString());
        }
    }

    // Taken from the keyboard, the model is in use and its card says so.
    ModelCard* card = page.cardFor(kFast);
    QTest::keyClick(card->selectButton(), Qt::Key_Space);
    EXPECT_EQ(state().currentTranscriptionModel()->name(), kFast);
    card = page.cardFor(kFast);
    EXPECT_NE(card->activePill(), nullptr);
    EXPECT_EQ(card->importNoteText(),
              QStringLiteral("Imported from \u201C") + kFast + QStringLiteral(".bin\u201D. Dictation uses it now."));
}

// The file dialog of the import opens in the home folder, wherever the app was started from, and then in
// the folder the last model came from.
TEST_F(ModelManagementViewTest, TheImportDialogOpensInTheHomeFolderThenWhereTheLastModelCameFrom) {
    m_realPicker = true;
    ModelManagementView& page = open();
    QTemporaryDir startedIn;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedIn.path()));
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    {
        const FileDialogAnswer cancel;
        click(page.importButton());
        EXPECT_EQ(cancel.shownFolder().value_or(QStringLiteral("none")), QDir(QDir::homePath()).absolutePath());
    }
    EXPECT_EQ(page.importFailureText(), QString()) << "a cancelled dialog imports nothing and says nothing";

    QTemporaryDir source;
    const QString mine = source.filePath(QStringLiteral("dutch-tuned.bin"));
    {
        QFile file(mine);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tinyModel());
    }
    {
        const FileDialogAnswer choose(mine);
        click(page.importButton());
        ASSERT_TRUE(eventually([&] { return page.cardFor(QStringLiteral("dutch-tuned")) != nullptr; }));
    }
    const FileDialogAnswer cancel;
    click(page.importButton());
    EXPECT_EQ(cancel.shownFolder().value_or(QStringLiteral("none")), QDir(source.path()).absolutePath());
}

// An action that takes away the button it was taken from leaves the keyboard's focus on the card, not on
// the button after it in the focus chain: a Delete, one key press from removing a model, or a button of
// another card.
TEST_F(ModelManagementViewTest, AnActionThatTakesAwayItsButtonLeavesTheFocusOnTheCard) {
    LoopbackHttpServer server;
    const QByteArray model = tinyModel();
    m_env.defaults().setString(QString::fromLatin1(kModelDownloadBaseAddressKey),
                               server.url(QStringLiteral("/models/")).toString());
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex());
    state().realDownload = [digest](LocalModel catalogued) {
        catalogued.sha1 = digest;
        return catalogued;
    };
    LoopbackHttpServer::FileOptions stalling;
    stalling.stallAfter = model.size() / 2;
    server.serveBytes(QStringLiteral("/models/") + kLite + QStringLiteral(".bin"), model, stalling);
    QTemporaryDir source;
    const QString mine = source.filePath(QStringLiteral("dutch-tuned.bin"));
    {
        QFile file(mine);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tinyModel());
    }
    ModelManagementView& page = open();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    const auto pressSpace = [&page] { QTest::keyClick(page.focusWidget(), Qt::Key_Space); };
    // Where the focus is, as the user would name it.
    const auto focused = [&page]() -> std::string {
        const QWidget* widget = page.focusWidget();
        if (widget == nullptr) {
            return "nothing";
        }
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        const QWidget* card = widget;
        while (card != nullptr && qobject_cast<const ModelCard*>(card) == nullptr) {
            card = card->parentWidget();
        }
        return (button != nullptr ? "the button " + button->text().toStdString() : widget->objectName().toStdString()) +
               (card != nullptr ? " of the card of " + card->accessibleName().toStdString() : "");
    };

    {
        SCOPED_TRACE("Select of an imported model, from the keyboard");
        m_importResult = {{mine}, std::nullopt};
        click(page.importButton());
        ASSERT_TRUE(eventually([&] {
            const ModelCard* card = page.cardFor(QStringLiteral("dutch-tuned"));
            return card != nullptr && !card->importNoteText().isEmpty();
        }));
        ModelCard* card = page.cardFor(QStringLiteral("dutch-tuned"));
        ASSERT_EQ(page.focusWidget(), card->selectButton());
        pressSpace();
        EXPECT_EQ(state().currentTranscriptionModel()->name(), QStringLiteral("dutch-tuned"));
        EXPECT_EQ(card->selectButton(), nullptr);
        ASSERT_NE(card->deleteButton(), nullptr);
        EXPECT_EQ(page.focusWidget(), card) << focused();
        // From the card, the keyboard goes on to the card's first action.
        QTest::keyClick(page.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(page.focusWidget(), card->fileManagerButton()) << focused();
    }
    {
        SCOPED_TRACE("a download that ends while its Cancel has the keyboard");
        ModelCard* lite = page.cardFor(kLite);
        click(lite->downloadButton());
        ASSERT_NE(lite->progressView(), nullptr);
        lite->progressView()->cancelButton()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return lite->progressView() && lite->progressView()->figures().percent > 0; }));
        server.release();
        ASSERT_TRUE(eventually([&] { return note() == QStringLiteral("Downloaded Whisper Lite"); }));
        EXPECT_EQ(lite->progressView(), nullptr);
        EXPECT_EQ(page.focusWidget(), lite) << focused();
    }
    {
        SCOPED_TRACE("Delete of an imported model, from the keyboard: its card goes");
        ModelCard* card = page.cardFor(QStringLiteral("dutch-tuned"));
        card->deleteButton()->setFocus(Qt::TabFocusReason);
        pressSpace();
        ASSERT_TRUE(eventually([&] { return page.cardFor(QStringLiteral("dutch-tuned")) == nullptr; }));
        EXPECT_EQ(page.focusWidget(), page.localModelCards().constLast())
            << "the card now in its place, not " << focused();
    }
}

// Only a model dictation can use now is marked as in use; one that is chosen but not on disk says what it
// needs, on the bar and on its card.
TEST_F(ModelManagementViewTest, AChosenModelNotOnDiskIsNotMarkedInUse) {
    Appearance::apply(QStringLiteral("light"));
    state().setDefaultTranscriptionModel(catalogueModel(kLite));
    ModelManagementView& page = open();
    EXPECT_EQ(page.infoBar()->currentModelLabel()->text(), QStringLiteral("Whisper Lite"));
    EXPECT_EQ(page.infoBar()->currentModelCaption()->text(), QStringLiteral("NOT DOWNLOADED"));
    EXPECT_EQ(page.infoBar()->currentModelSymbol()->name(), QStringLiteral("arrow.down.circle"));
    EXPECT_EQ(page.infoBar()->currentModelSymbol()->colour(), QVColors::hue(QVColors::Hue::orange, page.palette()));
    ModelCard* lite = page.cardFor(kLite);
    EXPECT_EQ(lite->activePill(), nullptr);
    EXPECT_FALSE(lite->showsCurrentStrip());
    EXPECT_FALSE(lite->isSelected());
    ASSERT_NE(lite->badge(), nullptr);
    // Named as the chosen model that is missing: the other cards lack their files too, and wear no such mark.
    EXPECT_EQ(lite->badge()->text(), QStringLiteral("Selected \u00b7 Not Downloaded"));
    for (const QString& other : {kFast, kLarge}) {
        const ModelBadge* badge = page.cardFor(other)->badge();
        EXPECT_TRUE(badge == nullptr || !badge->text().contains(QStringLiteral("Not Downloaded")))
            << other.toStdString();
    }
    EXPECT_NE(lite->downloadButton(), nullptr);
    EXPECT_EQ(lite->warningText(), QString()) << "the badge says it, once on the card";

    placeModelFile(kLite);
    EXPECT_EQ(page.infoBar()->currentModelCaption()->text(), QStringLiteral("CURRENTLY USING"));
    EXPECT_EQ(page.infoBar()->currentModelSymbol()->name(), QStringLiteral("checkmark.seal.fill"));
    EXPECT_EQ(page.infoBar()->currentModelSymbol()->colour(), QVColors::hue(QVColors::Hue::green, page.palette()));
    lite = page.cardFor(kLite);
    EXPECT_NE(lite->activePill(), nullptr);
    EXPECT_TRUE(lite->showsCurrentStrip());
    EXPECT_EQ(lite->badge(), nullptr);

    // System Speech chosen on a machine without its package.
    state().setDefaultTranscriptionModel(catalogueModel(kSystem));
    ModelManagementView& without = open(false);
    EXPECT_EQ(without.infoBar()->currentModelCaption()->text(), QStringLiteral("NOT INSTALLED"));
    EXPECT_NE(without.infoBar()->currentModelSymbol()->colour(),
              QVColors::hue(QVColors::Hue::green, without.palette()));
}

// A download that failed says why on its card; one that stopped with a part on disk offers to resume it
// or to throw the part away, and the part is published at every start until one of the two happens.
TEST_F(ModelManagementViewTest, AFailedDownloadSaysWhyAndAStoppedOneCanBeResumedOrDiscarded) {
    LoopbackHttpServer server;
    const QByteArray model = tinyModel();
    m_env.defaults().setString(QString::fromLatin1(kModelDownloadBaseAddressKey),
                               QStringLiteral("http://127.0.0.1:%1/models/").arg(LoopbackHttpServer::refusedPort()));
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex());
    state().realDownload = [digest](LocalModel catalogued) {
        catalogued.sha1 = digest;
        return catalogued;
    };
    ModelManagementView& page = open();

    // Offline.
    click(page.cardFor(kLite)->downloadButton());
    ASSERT_TRUE(eventually([&] { return !page.cardFor(kLite)->failureText().isEmpty(); }));
    EXPECT_EQ(page.cardFor(kLite)->failureText(),
              QStringLiteral("Whisper Lite could not be downloaded: the model server could not be reached "
                             "(connection refused). Check your internet connection and try again."));
    EXPECT_EQ(page.cardFor(kLite)->downloadButton()->text(), QStringLiteral("Download"));
    EXPECT_EQ(page.cardFor(kLite)->discardButton(), nullptr);

    // Cut off half-way: the part stays, to be continued.
    m_env.defaults().setString(QString::fromLatin1(kModelDownloadBaseAddressKey),
                               server.url(QStringLiteral("/models/")).toString());
    LoopbackHttpServer::FileOptions cutOff;
    cutOff.closeAfter = model.size() / 2;
    server.serveBytes(QStringLiteral("/models/") + kLite + QStringLiteral(".bin"), model, cutOff);
    click(page.cardFor(kLite)->downloadButton());
    ASSERT_TRUE(eventually([&] { return page.cardFor(kLite)->discardButton() != nullptr; }));
    ModelCard* lite = page.cardFor(kLite);
    EXPECT_EQ(lite->downloadButton()->text(), QStringLiteral("Resume"));
    EXPECT_TRUE(lite->partialNoteText().startsWith(QStringLiteral("A download stopped with ")))
        << lite->partialNoteText().toStdString();
    EXPECT_TRUE(lite->failureText().startsWith(QStringLiteral("Whisper Lite could not be downloaded: ")));

    // At the next visit and the next start alike.
    state().loadAvailableModels();
    ModelManagementView& again = open();
    ASSERT_NE(again.cardFor(kLite)->discardButton(), nullptr);

    click(again.cardFor(kLite)->discardButton());
    lite = again.cardFor(kLite);
    EXPECT_EQ(lite->discardButton(), nullptr);
    EXPECT_EQ(lite->partialNoteText(), QString());
    EXPECT_EQ(lite->failureText(), QString());
    EXPECT_EQ(lite->downloadButton()->text(), QStringLiteral("Download"));
    EXPECT_EQ(QDir(state().modelsDirectory()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Cut off again, then resumed to its end: only the rest is asked for.
    click(lite->downloadButton());
    ASSERT_TRUE(eventually([&] { return again.cardFor(kLite)->discardButton() != nullptr; }));
    server.serveBytes(QStringLiteral("/models/") + kLite + QStringLiteral(".bin"), model);
    server.clearRequests();
    click(again.cardFor(kLite)->downloadButton());
    ASSERT_TRUE(eventually([&] { return note() == QStringLiteral("Downloaded Whisper Lite"); }));
    const QList<LoopbackHttpServer::Request> asked =
        server.requestsTo(QStringLiteral("/models/") + kLite + QStringLiteral(".bin"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.front().hasHeader("Range")) << "resumed, not started over";
    lite = again.cardFor(kLite);
    EXPECT_EQ(lite->failureText(), QString());
    EXPECT_EQ(lite->partialNoteText(), QString());
    EXPECT_EQ(lite->discardButton(), nullptr);
}

TEST_F(ModelManagementViewTest, DownloadFromTheCardShowsItsProgressAndCanBeCancelled) {
    LoopbackHttpServer server;
    const QByteArray model = tinyModel();
    m_env.defaults().setString(QString::fromLatin1(kModelDownloadBaseAddressKey),
                               server.url(QStringLiteral("/models/")).toString());
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex());
    state().realDownload = [digest](LocalModel catalogued) {
        catalogued.sha1 = digest;
        return catalogued;
    };
    LoopbackHttpServer::FileOptions stalling;
    stalling.stallAfter = model.size() / 2;
    server.serveBytes(QStringLiteral("/models/") + kLite + QStringLiteral(".bin"), model, stalling);

    ModelManagementView& page = open();
    click(page.cardFor(kLite)->downloadButton());
    ModelCard* lite = page.cardFor(kLite);
    ASSERT_NE(lite->progressView(), nullptr) << "busy from the click on";
    EXPECT_EQ(lite->downloadButton(), nullptr);
    ASSERT_TRUE(eventually([&] { return lite->progressView() && lite->progressView()->figures().percent > 0; }));
    EXPECT_EQ(lite->progressView()->phaseText(), QStringLiteral("Downloading Whisper Lite Model"));
    EXPECT_TRUE(lite->progressView()->percentText().endsWith(QLatin1Char('%')));
    EXPECT_EQ(lite->progressView()->cancelButton()->toolTip(), QStringLiteral("Cancel download"));

    click(lite->progressView()->cancelButton());
    ASSERT_TRUE(eventually([&] { return lite->downloadButton() != nullptr; }));
    EXPECT_EQ(lite->progressView(), nullptr);
    EXPECT_EQ(note(), QString()) << "a cancel is no failure";
    EXPECT_TRUE(state().availableModels().isEmpty());
    server.release();

    server.serveBytes(QStringLiteral("/models/") + kLite + QStringLiteral(".bin"), model);
    click(lite->downloadButton());
    ASSERT_TRUE(eventually([&] { return note() == QStringLiteral("Downloaded Whisper Lite"); }));
    EXPECT_EQ(lite->progressView(), nullptr);
    EXPECT_NE(lite->activePill(), nullptr) << "the first model downloaded becomes the current one";
    EXPECT_NE(lite->fileManagerButton(), nullptr);
}

TEST_F(ModelManagementViewTest, OneCardAtATimeIsMarkedUnderThePointer) {
    ModelManagementView& page = open();
    const auto enter = [](QWidget* card) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(card, &event);
    };
    const auto leave = [](QWidget* card) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(card, &event);
    };
    enter(page.systemSpeechCard());
    EXPECT_EQ(page.hoveredModel(), kSystem);
    EXPECT_TRUE(page.systemSpeechCard()->isHovered());
    enter(page.cardFor(kFast));
    EXPECT_EQ(page.hoveredModel(), kFast);
    EXPECT_FALSE(page.systemSpeechCard()->isHovered());
    EXPECT_TRUE(page.cardFor(kFast)->isHovered());
    leave(page.cardFor(kFast));
    EXPECT_EQ(page.hoveredModel(), std::nullopt);
    EXPECT_FALSE(page.cardFor(kFast)->isHovered());
}

TEST_F(ModelManagementViewTest, ProgressOfADownloadIsDrawnFromThePublishedTable) {
    ModelManagementView& page = open();
    const struct {
        QMap<QString, double> progress;
        int percent;
        double fill;
    } cases[] = {
        {{{kLite + "_main", 0.4}}, 40, 0.4},
        {{{kLite + "_main", 0.999}}, 99, 0.999},
        {{{kLite + "_main", 1.7}}, 170, 1.0},
    };
    for (const auto& c : cases) {
        for (auto it = c.progress.cbegin(); it != c.progress.cend(); ++it) {
            state().setDownloadProgress(it.key(), it.value());
        }
        DownloadProgressView* view = page.cardFor(kLite)->progressView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->percentText(), QString::number(c.percent) + QLatin1Char('%'));
        ASSERT_TRUE(eventually([&] { return qFuzzyCompare(view->shownFill(), c.fill); })) << view->shownFill();
    }
    state().setDownloadProgress(kLite + "_main", std::nullopt);
    EXPECT_EQ(page.cardFor(kLite)->progressView(), nullptr);
}

// Every button that shows only a symbol says what it does, in a tooltip and to a screen reader, beside a
// downloaded model as beside the others.
TEST_F(ModelManagementViewTest, EveryButtonOfOnlyASymbolSaysWhatItDoes) {
    ModelManagementView& page = open();
    placeModelFile(kFast);
    ASSERT_TRUE(eventually([&] { return page.cardFor(kFast)->deleteButton() != nullptr; }));
    QCoreApplication::processEvents();
    const QStringList unnamed = unnamedIconButtons(page);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
}

}  // namespace
