#include "audio/RecordingSounds.h"
#include "audio/SoundManager.h"
#include "cleanup/WordReplacement.h"
#include "core/AppNotifications.h"
#include "core/NoWordsStory.h"
#include "core/NotificationManager.h"
#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "hotkeys/HotkeyOption.h"
#include "platform/base/NotificationCenter.h"
#include "platform/desktop/DesktopRoutes.h"
#include "platform/desktop/LoginItem.h"
#include "platform/desktop/PermissionChecks.h"
#include "platform/desktop/x11/ActivationPolicy.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "platform/store/SqliteDatabase.h"
#include "support/ContrastRatio.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/Fixtures.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/SqliteProbe.h"
#include "support/StoreSizeLimit.h"
#include "ui/ApplicationFont.h"
#include "ui/TestViewEnvironment.h"
#include "ui/UiTestHelpers.h"
#include "ui/common/Appearance.h"
#include "ui/common/TextFit.h"
#include "ui/common/TextLabel.h"
#include "ui/main/LastTranscriptionPreview.h"
#include "ui/main/MenuBarActions.h"
#include "ui/main/MenuBarView.h"
#include "ui/main/MenuRow.h"
#include "ui/main/MenuSelectorButton.h"
#include "ui/main/SidebarRecordingLED.h"
#include "ui/window/MenuBarManager.h"
#include "ui/window/WindowManager.h"
#include "updates/AppUpdaterController.h"
#include "updates/FeedbackService.h"
#include "updates/UpdateMonitor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

TEST(MenuBarViewTexts, StatusTextDotAndVolume) {
    const MenuBarView::StatusModel model{QStringLiteral("Whisper Base"), true};
    const MenuBarView::StatusModel missing{QStringLiteral("Whisper Base"), false};
    struct Case {
        RecordingState state;
        bool loading;
        const char* word;
        QVColors::Hue dot;
    };
    const Case cases[] = {
        {RecordingState::idle, false, "Ready", QVColors::Hue::green},
        {RecordingState::idle, true, "Ready", QVColors::Hue::green},
        {RecordingState::recording, false, "Recording…", QVColors::Hue::red},
        {RecordingState::transcribing, false, "Transcribing…", QVColors::Hue::orange},
        {RecordingState::transcribing, true, "Loading model…", QVColors::Hue::orange},
        {RecordingState::busy, false, "Busy", QVColors::Hue::yellow},
    };
    const QPalette palette;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const QString word = QString::fromUtf8(c.word);
        EXPECT_EQ(MenuBarView::statusText(c.state, c.loading, model), word + QStringLiteral(" — Whisper Base"));
        EXPECT_EQ(MenuBarView::statusDotColour(c.state, true, palette), QVColors::hue(c.dot, palette));
        if (c.state != RecordingState::idle) {
            // Whatever runs says so, model or not.
            EXPECT_EQ(MenuBarView::statusText(c.state, c.loading, std::nullopt), word);
            EXPECT_EQ(MenuBarView::statusText(c.state, c.loading, missing), word + QStringLiteral(" — Whisper Base"));
        }
    }
    // At rest, "Ready" only where a dictation could start.
    EXPECT_EQ(MenuBarView::statusText(RecordingState::idle, false, missing),
              QStringLiteral("Not downloaded — Whisper Base"));
    EXPECT_EQ(MenuBarView::statusText(RecordingState::idle, false,
                                      MenuBarView::StatusModel{QStringLiteral("System Speech"), false, true}),
              QStringLiteral("Not installed — System Speech"));
    EXPECT_EQ(MenuBarView::statusText(RecordingState::idle, false, std::nullopt), QStringLiteral("No model"));
    // The sound as the recording key finds it: after the model, before "Ready".
    using Microphone = MenuBarView::Microphone;
    EXPECT_EQ(MenuBarView::statusText(RecordingState::idle, false, model, Microphone::noSoundServer),
              QStringLiteral("No sound server — Whisper Base"));
    EXPECT_EQ(MenuBarView::statusText(RecordingState::idle, false, model, Microphone::noMicrophone),
              QStringLiteral("No microphone — Whisper Base"));
    EXPECT_EQ(MenuBarView::statusText(RecordingState::idle, false, missing, Microphone::noSoundServer),
              QStringLiteral("Not downloaded — Whisper Base"));
    EXPECT_EQ(MenuBarView::statusText(RecordingState::recording, false, model, Microphone::noSoundServer),
              QStringLiteral("Recording… — Whisper Base"));
    EXPECT_EQ(MenuBarView::statusDotColour(RecordingState::idle, false, palette),
              QVColors::hue(QVColors::Hue::orange, palette));
    // In the dark appearance every dot is a full colour: the recording one was a pale pink beside the red
    // the sidebar and the tray image show for a recording.
    const QPalette dark = Appearance::darkPalette();
    for (const Case& c : cases) {
        EXPECT_GT(MenuBarView::statusDotColour(c.state, true, dark).hsvSaturationF(), 0.6) << c.word;
    }
    EXPECT_NEAR(MenuBarView::statusDotColour(RecordingState::recording, true, dark).hsvHue(),
                SidebarRecordingLED::colour(SidebarRecordingLED::WordColour::red, dark).hsvHue(), 6);
    const std::pair<float, const char*> volumes[] = {{0.5F, "50%"}, {0.333F, "33%"}, {1.0F, "100%"},
                                                     {0.0F, "0%"},  {0.999F, "99%"}, {0.07F, "7%"}};
    for (const auto& [volume, text] : volumes) {
        EXPECT_EQ(MenuBarView::volumeText(volume), QString::fromLatin1(text)) << volume;
    }
}

TEST(MenuBarViewTexts, ThePopupOpensAtTheIconAndStaysOnScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize popup(300, 600);
    struct Case {
        const char* name;
        QRect anchor;
        QPoint expected;
    };
    const Case cases[] = {
        {"icon in a top panel: below it, centred", QRect(600, 0, 24, 24), QPoint(461, 28)},
        {"icon at the top right corner: pulled onto the screen", QRect(1256, 0, 24, 24), QPoint(980, 28)},
        {"icon in a bottom panel: above it", QRect(600, 776, 24, 24), QPoint(461, 172)},
        {"icon at the bottom left corner", QRect(0, 776, 24, 24), QPoint(0, 172)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuBarView::placement(popup, c.anchor, screen), c.expected) << c.name;
    }
    // Taller than the screen: the top stays reachable.
    EXPECT_EQ(MenuBarView::placement(QSize(300, 900), QRect(600, 0, 24, 24), screen).y(), 0);
}

class MenuBarViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_env.hotkeys();
        m_manager = std::make_unique<MenuBarManager>(m_env.defaults(), m_env.clock());
        ViewEnvironment environment = m_env.view();
        environment.menuBarManager = m_manager.get();
        m_actions = std::make_unique<MenuBarActions>(environment, m_env.menuServices());
        m_view = std::make_unique<MenuBarView>(*m_actions);
        m_view->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        m_view.reset();
        m_actions.reset();
        m_manager.reset();
        ActivationPolicy::set(ActivationPolicy::Policy::regular);
    }

    Transcription* addEntry(const QString& text, int minutesAgo,
                            TranscriptionStatus status = TranscriptionStatus::complete) {
        auto entry = std::make_unique<Transcription>(text, 3.0, std::nullopt, status, m_env.clock());
        entry->setTimestamp(m_env.clock().wallNow().addSecs(-60 * minutesAgo));
        Transcription* raw = m_env.context().insert(std::move(entry));
        EXPECT_TRUE(m_env.context().save());
        return raw;
    }

    // The popup laid out again at a desktop font of `pixels`.
    void relayoutAtFontPixels(int pixels) {
        ApplicationFont::setPixels(pixels);
        m_view->layout()->invalidate();
        m_view->adjustSize();
        QCoreApplication::processEvents();
    }

    QString currentModelName() {
        const auto& model = m_env.state().currentTranscriptionModel();
        EXPECT_TRUE(model.has_value());
        return model ? model->displayName() : QString();
    }

    MenuRow* row(const QString& text) {
        for (MenuRow* each : m_view->rows()) {
            if (each->text() == text) {
                return each;
            }
        }
        return nullptr;
    }

    QStringList entries(QMenu* menu) {
        menu->aboutToShow();
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("—") : action->text() + (action->isChecked() ? "*" : ""));
        }
        return texts;
    }

    TestViewEnvironment m_env;
    std::unique_ptr<MenuBarManager> m_manager;
    std::unique_ptr<MenuBarActions> m_actions;
    std::unique_ptr<MenuBarView> m_view;
};

TEST_F(MenuBarViewTest, HoldsEveryRowInOrder) {
    QStringList texts;
    for (MenuRow* each : m_view->rows()) {
        texts << each->text();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Stop Recording"), QStringLiteral("Cancel Recording"),
                                  QStringLiteral("Toggle Recorder"), QStringLiteral("Reset Recorder Position"),
                                  QStringLiteral("Paste Last Transcription"), QStringLiteral("History"),
                                  QStringLiteral("Settings…"), QStringLiteral("Hide Taskbar Icon"),
                                  QStringLiteral("Launch at Login"), QStringLiteral("Send Feedback"),
                                  QStringLiteral("Check for Updates..."), QStringLiteral("Quit Quelvox")}));
    EXPECT_EQ(m_view->width(), 300);
    EXPECT_EQ(m_view->currentStatusText(), QStringLiteral("Not downloaded — ") + currentModelName());
    // Nothing to report about updates, and this build has no feed, so it never checks: no row that stays
    // grey for good, and no line under it (Settings says where this copy's updates come from).
    EXPECT_TRUE(UpdateMonitor::shared().statusLine().isEmpty());
    ASSERT_FALSE(AppUpdaterController::shared().checksForUpdates());
    EXPECT_FALSE(row(QStringLiteral("Check for Updates..."))->isVisibleTo(m_view.get()));
    EXPECT_FALSE(m_view->updateLine()->isVisibleTo(m_view.get()));
    // Paste Last Transcription waits for a text to paste; every other row shown can be clicked.
    for (MenuRow* each : m_view->rows()) {
        if (each->isVisibleTo(m_view.get()) && each->text() != QStringLiteral("Paste Last Transcription")) {
            EXPECT_TRUE(each->isEnabled()) << each->text().toStdString() << " shows greyed";
        }
    }
}

// The selectors' chevrons sit on their titles' middle line, not in the buttons' lower corner.
TEST_F(MenuBarViewTest, EachSelectorsChevronSitsBesideItsTitle) {
    for (QToolButton* button : {m_view->modelButton(), m_view->soundButton()}) {  // titles without descenders
        SCOPED_TRACE(button->text().toStdString());
        auto* selector = qobject_cast<MenuSelectorButton*>(button);
        ASSERT_NE(selector, nullptr);
        const QImage picture = selector->grab().toImage();
        const QRectF chevron = selector->chevronRect();
        const int titleLeft = MenuSelectorButton::kPaddingX + MenuSelectorButton::kPixels + MenuSelectorButton::kGap;
        const auto columns = [&](int from, int to) { return QRect(from, 0, to - from, picture.height()); };
        const double title = inkMiddle(picture, columns(titleLeft, static_cast<int>(chevron.left()) - 2));
        const double mark =
            inkMiddle(picture, columns(static_cast<int>(chevron.left()), static_cast<int>(chevron.right()) + 1));
        EXPECT_NEAR(mark, title, 1.5);
        EXPECT_LE(chevron.right(), selector->width()) << "inside the button";
    }
    // At a larger desktop font the chevron grows with the title and keeps its room from it.
    const ApplicationFont restore;
    const QRectF design = qobject_cast<MenuSelectorButton*>(m_view->modelButton())->chevronRect();
    ApplicationFont::setPixels(16);
    MenuSelectorButton larger(m_actions->modelMenu());
    larger.resize(larger.sizeHint());
    const QRectF grown = larger.chevronRect();
    EXPECT_GT(grown.width(), design.width());
    EXPECT_GT(grown.height(), design.height());
    EXPECT_LE(grown.right(), larger.width()) << "inside the button";
}

// Every line of words in the popup begins at one edge, the rows' titles', and every symbol beside a line
// stands in the rows' symbol column at the rows' size, at the design's font and at a larger one: words
// at three edges and symbols of three sizes read as parts from three menus.
TEST_F(MenuBarViewTest, ThePopupsWordsShareOneEdgeAndItsSymbolsOneColumn) {
    addEntry(QStringLiteral("Book the room for Thursday."), 1);
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        MenuBarView view(*m_actions);
        view.show();
        QCoreApplication::processEvents();
        const QImage picture = view.grab().toImage();
        const QColor background = view.palette().color(QPalette::Window);
        const auto ink = [&](int x, int y) {
            const QColor pixel = picture.pixelColor(x, y);
            return std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
                       std::abs(pixel.blue() - background.blue()) >
                   90;
        };
        // The first column with ink at or right of `from` within a widget's band of the popup.
        const auto firstInk = [&](const QWidget* widget, int from, int to) {
            const QRect band(widget->mapTo(&view, QPoint(0, 0)), widget->size());
            for (int x = from; x < to; ++x) {
                for (int y = band.top(); y <= band.bottom(); ++y) {
                    if (ink(x, y)) {
                        return x;
                    }
                }
            }
            return -1;
        };
        const int column = MenuRow::kHorizontalMargin;
        const int edge = MenuRow::titleLeft();
        const int wordsFrom = column + MenuRow::symbolColumn();  // right of the symbols
        QList<std::pair<QString, const QWidget*>> lines;
        for (const TextLabel* label : view.findChildren<TextLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty() && label->text() != QStringLiteral("100%")) {
                lines.append({label->text(), label});
            }
        }
        for (const MenuRow* row : view.rows()) {
            if (row->isVisible()) {
                lines.append({row->text(), row});
            }
        }
        lines.append({QStringLiteral("Last Transcription"), view.preview()});
        lines.append({view.modelButton()->text(), view.modelButton()});
        lines.append({view.soundButton()->text(), view.soundButton()});
        ASSERT_GE(lines.size(), 13);
        for (const auto& [text, widget] : lines) {
            const int x = firstInk(widget, wordsFrom + 1, picture.width() / 2);
            EXPECT_NEAR(x, edge, 2) << text.toStdString() << " begins elsewhere";
        }
        // The symbols: centred in the one column and never larger than the rows' size.
        QList<const QWidget*> symbolled{view.modelButton(), view.soundButton()};
        for (const MenuRow* row : view.rows()) {
            symbolled.append(row);
        }
        for (const QWidget* widget : symbolled) {
            if (!widget->isVisible()) {
                continue;
            }
            const QRect band(widget->mapTo(&view, QPoint(0, 0)), widget->size());
            int left = picture.width();
            int right = -1;
            for (int x = column - 2; x < wordsFrom + 2; ++x) {
                for (int y = band.top(); y <= band.bottom(); ++y) {
                    if (ink(x, y)) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            ASSERT_GE(right, left) << widget->accessibleName().toStdString() << " has no symbol";
            EXPECT_NEAR((left + right + 1) / 2.0, column + MenuRow::symbolColumn() / 2.0, 1.5)
                << widget->accessibleName().toStdString();
            EXPECT_LE(right - left + 1, MenuRow::symbolPixels()) << widget->accessibleName().toStdString();
        }
        for (const QToolButton* selector :
             {view.modelButton(), view.audioInputButton(), view.soundButton(), view.hotkeyButton()}) {
            EXPECT_EQ(selector->iconSize().width(), MenuRow::symbolPixels()) << selector->text().toStdString();
        }
    }
}

TEST_F(MenuBarViewTest, FollowsTheDictationAndTheModelFileWhileOpen) {
    // The default model is chosen but its file is not on this computer: nothing could be dictated yet.
    const QString name = currentModelName();
    EXPECT_EQ(m_view->currentStatusText(), QStringLiteral("Not downloaded — ") + name);
    m_env.state().setRecordingState(RecordingState::recording);
    EXPECT_EQ(m_view->currentStatusText(), QStringLiteral("Recording… — ") + name);
    m_env.state().setRecordingState(RecordingState::idle);
    EXPECT_EQ(m_view->currentStatusText(), QStringLiteral("Not downloaded — ") + name);

    // Its file arrives: ready.
    TranscriptionState& state = m_env.state();
    ASSERT_TRUE(QDir().mkpath(state.modelsDirectory()));
    ASSERT_TRUE(QFile::copy(Fixtures::path(QStringLiteral("speech/for-tests-ggml-tiny.bin")),
                            state.modelsDirectory() + QLatin1Char('/') + state.currentTranscriptionModel()->name() +
                                QStringLiteral(".bin")));
    state.loadAvailableModels();
    EXPECT_EQ(m_view->currentStatusText(), QStringLiteral("Ready — ") + name);
}

// "Toggle Recorder" keeps its title whatever it does: while a dictation records, the popup and the tray's
// menu offer its two ends by name, under the status line, in its place. Cancel ends it with nothing kept;
// Stop gets the popup out of the way and finishes the recording as the toggle does, for its text to be
// typed.
TEST_F(MenuBarViewTest, WhileADictationRecordsItCanBeStoppedOrCancelledByName) {
    TranscriptionState& state = m_env.state();
    MenuRow* stop = row(QStringLiteral("Stop Recording"));
    MenuRow* cancel = row(QStringLiteral("Cancel Recording"));
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(cancel, nullptr);
    const auto offered = [&](bool expected) {
        EXPECT_EQ(stop->isVisible(), expected);
        EXPECT_EQ(cancel->isVisible(), expected);
        EXPECT_EQ(m_actions->stopRecording()->isVisible(), expected) << "the tray's menu says the same";
        EXPECT_EQ(m_actions->cancelRecording()->isVisible(), expected);
        // Never beside them: "Toggle Recorder" next to "Stop Recording" reads as a second way to stop.
        EXPECT_EQ(row(QStringLiteral("Toggle Recorder"))->isVisible(), !expected);
        EXPECT_EQ(m_actions->toggleRecorder()->isVisible(), !expected);
    };
    offered(false);
    for (const RecordingState notRecording : {RecordingState::transcribing, RecordingState::busy}) {
        m_env.state().setRecordingState(notRecording);
        offered(false);
    }

    m_env.state().setRecordingState(RecordingState::recording);
    offered(true);
    // Under the status line, above the other rows.
    EXPECT_GT(stop->y(), 0);
    EXPECT_LT(stop->y(), cancel->y());
    EXPECT_LT(cancel->y(), row(QStringLiteral("Reset Recorder Position"))->y());
    cancel->click();
    ASSERT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        return state.recordingState() == RecordingState::idle;
    }));
    offered(false);

    int toggles = 0;
    const auto counting = QObject::connect(m_actions->toggleRecorder(), &QAction::triggered, [&toggles] { ++toggles; });
    m_env.state().setRecordingState(RecordingState::recording);
    QObject::disconnect(m_actions->toggleRecorder(), &QAction::triggered, &state, nullptr);  // nothing really records
    stop->click();
    EXPECT_FALSE(m_view->isVisible()) << "out of the way of the program the text goes to";
    EXPECT_EQ(toggles, 1);
    QObject::disconnect(counting);
}

TEST_F(MenuBarViewTest, SelectorMenusMarkTheCurrentChoiceAndOfferNoCustomOne) {
    // Every selectable model in the controller's order, the current one marked, then the models page.
    // Models whose file is not here say so.
    QStringList models;
    for (const TranscriptionModel& model : m_env.state().allAvailableModels()) {
        models << model.displayName() +
                      (model.provider() == ModelProvider::local ? QStringLiteral(" — Not downloaded") : QString()) +
                      (model.displayName() == currentModelName() ? QStringLiteral("*") : QString());
    }
    models << QStringLiteral("—") << QStringLiteral("Manage Models…");
    EXPECT_EQ(entries(m_actions->modelMenu()), models);
    EXPECT_EQ(models.filter(QStringLiteral("*")).size(), 1);

    SoundManager& sounds = m_env.sounds();
    sounds.setSelectedTheme(SoundTheme::marimba);
    QStringList sound = entries(m_actions->soundMenu());
    ASSERT_EQ(sound.size(), 14);
    EXPECT_TRUE(sound.contains(QStringLiteral("Marimba*")));
    EXPECT_EQ(sound.filter(QStringLiteral("*")).size(), 1);
    EXPECT_FALSE(sound.contains(QStringLiteral("Custom")));
    EXPECT_EQ(sound.last(), QStringLiteral("Mute Sounds"));

    sounds.setSelectedTheme(SoundTheme::custom);
    EXPECT_TRUE(entries(m_actions->soundMenu()).filter(QStringLiteral("*")).isEmpty());

    // Muting from the menu switches its symbol and its last entry.
    EXPECT_EQ(m_actions->soundSymbol(), QStringLiteral("speaker.wave.2"));
    m_actions->soundMenu()->actions().last()->trigger();
    EXPECT_FALSE(sounds.isSoundEnabled());
    EXPECT_EQ(m_actions->soundSymbol(), QStringLiteral("speaker.slash"));
    EXPECT_EQ(entries(m_actions->soundMenu()).last(), QStringLiteral("Unmute Sounds"));

    // The fake sound server has one microphone, the current one.
    EXPECT_EQ(entries(m_actions->audioInputMenu()), QStringList{QStringLiteral("Microphone*")});

    // The recording keys offered here, in their order, the current one marked; a recorded shortcut is
    // made in the settings, so it is neither offered nor marked.
    HotkeyManager& hotkeys = m_env.hotkeys();
    QStringList keys;
    for (const HotkeyOption option : HotkeyOptions::offeredCases()) {
        if (option != HotkeyOption::custom) {
            keys << HotkeyOptions::displayName(option) + (option == hotkeys.selectedHotkey1() ? "*" : "");
        }
    }
    keys << QStringLiteral("—") << QStringLiteral("Custom Shortcut…");
    EXPECT_EQ(entries(m_actions->hotkeyMenu()), keys);
    EXPECT_EQ(keys.filter(QStringLiteral("*")).size(), 1);
    const QString leftControl = HotkeyOptions::displayName(HotkeyOption::leftControl);
    for (QAction* action : m_actions->hotkeyMenu()->actions()) {
        if (action->text() == leftControl) {
            action->trigger();
        }
    }
    EXPECT_EQ(hotkeys.selectedHotkey1(), HotkeyOption::leftControl);
    EXPECT_EQ(m_env.defaults().string(QStringLiteral("selectedHotkey1")), QStringLiteral("leftControl"));
    EXPECT_EQ(entries(m_actions->hotkeyMenu()).filter(QStringLiteral("*")), QStringList{leftControl + "*"});
    hotkeys.setSelectedHotkey1(HotkeyOption::custom);
    EXPECT_TRUE(entries(m_actions->hotkeyMenu()).filter(QStringLiteral("*")).isEmpty());

    // A name with an ampersand shows as written, not as a keyboard shortcut mark.
    const QString headset = QStringLiteral("Speakers & Headset Mic");
    m_env.hal().addSource(2, QStringLiteral("usb-headset"), headset);
    m_env.devices().loadAvailableDevices();
    QMenu* inputs = m_actions->audioInputMenu();
    inputs->aboutToShow();
    ASSERT_EQ(inputs->actions().size(), 2);
    EXPECT_EQ(inputs->actions().at(1)->iconText().toStdString(), headset.toStdString());
    inputs->actions().at(1)->trigger();
    EXPECT_EQ(m_env.devices().getCurrentDevice(), 2U);
}

// The panel may show the exported menu without asking it to rebuild first: the tick follows the cues as
// they change, one at a time as the settings pick them, and marks only a theme that really plays.
TEST_F(MenuBarViewTest, TheSoundMenuTicksTheThemeTheCuesPlayAsTheyChange) {
    SoundManager& sounds = m_env.sounds();
    sounds.setSelectedTheme(SoundTheme::marimba);
    QMenu* menu = m_actions->soundMenu();
    menu->aboutToShow();
    const auto ticked = [menu] {
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (action->isChecked()) {
                texts << action->text();
            }
        }
        return texts;
    };
    ASSERT_EQ(ticked(), QStringList{QStringLiteral("Marimba")});

    struct Case {
        const char* name;
        const char* start;
        bool sync;
        QStringList expected;
    };
    const Case cases[] = {
        {"a cue of no theme: none ticked", "Glass", true, {}},
        {"back to the theme's own: ticked again", "bundled:marimba-start", true, {QStringLiteral("Marimba")}},
        {"changed behind the theme's back: the stored theme does not play", "Glass", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.setStartSoundName(QString::fromUtf8(c.start));
        if (c.sync) {
            sounds.syncThemeFromSelections();
        }
        EXPECT_EQ(ticked(), c.expected);
    }
    EXPECT_EQ(sounds.selectedTheme(), SoundTheme::marimba) << "showing stores nothing";

    // The three cues of another theme, set one by one: that theme is the one ticked.
    const SoundTriple computer = soundThemeSounds(SoundTheme::computer);
    sounds.setStartSoundName(computer.start);
    sounds.setStopSoundName(computer.stop);
    sounds.setCancelSoundName(computer.cancel);
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("Computer")});
    // A theme picked in the menu itself, then picked again: it stays the one ticked.
    for (int times = 1; times <= 2; ++times) {
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Gentle")) {
                action->trigger();
                break;
            }
        }
        EXPECT_EQ(ticked(), QStringList{QStringLiteral("Gentle")}) << "picked " << times << " times";
    }
    EXPECT_EQ(sounds.selectedTheme(), SoundTheme::gentle);
}

TEST_F(MenuBarViewTest, TheHotkeyMenuOpensWithHowTheRecordingKeyReachesQuelvoxAndHowTheTextGoesOut) {
    InputRoute plasma = InputRoute::desktopShortcut(QStringLiteral("Plasma"));
    plasma.triggers = {{QStringLiteral("dictate"), QStringLiteral("Right Ctrl")}};
    InputRoute devicesDenied = InputRoute::command();
    devicesDenied.missingConsent = InputRoute::kNoDeviceAccess;
    InputRoute proposed = InputRoute::desktopShortcut(QStringLiteral("Plasma"));
    proposed.triggers = {{QStringLiteral("dictate"), QStringLiteral("Ctrl+Alt+D")}};
    proposed.note = QStringLiteral("Plasma cannot bind a modifier key alone: Quelvox asked it for Ctrl+Alt+D.");
    InputRoute unbound = InputRoute::command();
    unbound.note = QStringLiteral("Plasma did not bind Quelvox’s dictation shortcut.");
    struct Case {
        InputRoute route;
        TypingRoute typing;
        QStringList lines;  // before the keys; none without a route
    };
    // The desktop's own settings are Plasma's here.
    const ScopedEnvironmentVariable desktop("XDG_CURRENT_DESKTOP", "KDE");
    const Case cases[] = {
        {InputRoute::x11(), TypingRoute::keys(), {QStringLiteral("Hotkey: X11"), QStringLiteral("Typing: keys (X11)")}},
        {plasma,
         TypingRoute::x11Programs(),
         {QStringLiteral("Hotkey: desktop shortcut (Plasma)"), QStringLiteral("Desktop’s key: Right Ctrl"),
          QStringLiteral("Typing: keys into X11 programs; elsewhere paste with Ctrl+V")}},
        {devicesDenied,
         TypingRoute::clipboardOnly(),
         {QStringLiteral("Hotkey: Quelvox command — bind a key in your desktop"),
          QStringLiteral("No access to keyboard devices: add yourself to the input group in a terminal with sudo "
                         "usermod -aG input $USER, then log out and back in."),
          QStringLiteral("Typing: clipboard only — paste with Ctrl+V")}},
        {InputRoute::command(),
         TypingRoute::none(),
         {QStringLiteral("Hotkey: Quelvox command — bind a key in your desktop")}},
        {proposed,
         TypingRoute::remoteDesktop(),
         {QStringLiteral("Hotkey: desktop shortcut (Plasma)"), proposed.note,
          QStringLiteral("Desktop’s key: Ctrl+Alt+D"),
          QStringLiteral("Typing: keys (the desktop’s remote control, with your permission)")}},
        {unbound,
         TypingRoute::remoteDesktop(),
         {QStringLiteral("Hotkey: Quelvox command — bind a key in your desktop"), unbound.note,
          QStringLiteral("In System Settings › Shortcuts, choose Add New › Command or Script, then give this "
                         "command a key:"),
          QStringLiteral("quelvox --dictate toggle"),
          QStringLiteral("Typing: keys (the desktop’s remote control, with your permission)")}},
        {InputRoute::none(), TypingRoute::none(), {}},
    };
    const QString firstKey = HotkeyOptions::displayName(HotkeyOptions::offeredCases().front());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route.description.toStdString());
        DesktopRoutes::shared().setKeyRoute(c.route);
        DesktopRoutes::shared().setTypingRoute(c.typing);
        QStringList shown = entries(m_actions->hotkeyMenu());
        shown.replaceInStrings(QString(QChar(0xa0)), QStringLiteral(" "));  // a way through menus kept whole
        const qsizetype keys =
            shown.indexOf(QRegularExpression(QStringLiteral("^%1\\*?$").arg(QRegularExpression::escape(firstKey))));
        ASSERT_GE(keys, 0) << shown.join(QLatin1Char('|')).toStdString();
        QStringList expected = c.lines;
        if (!expected.isEmpty()) {
            expected << QStringLiteral("—");
        }
        EXPECT_EQ(shown.mid(0, keys), expected);
        // The lines are to read, not to click.
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            EXPECT_FALSE(m_actions->hotkeyMenu()->actions().at(i)->isEnabled()) << c.lines.at(i).toStdString();
        }
    }
}

TEST_F(MenuBarViewTest, TheVolumeSliderWritesAndShowsThePercentage) {
    SoundManager& sounds = m_env.sounds();
    // Named in words above it, not by its speakers alone, and left a slider's length of room.
    auto* title = m_view->findChild<TextLabel*>(QStringLiteral("volumeTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("Sound volume"));
    EXPECT_LT(title->geometry().bottom(), m_view->volumeSlider()->geometry().top());
    EXPECT_GE(m_view->volumeSlider()->width(), m_view->width() / 2);
    EXPECT_EQ(m_view->volumeSlider()->accessibleName(), title->text());
    m_view->volumeSlider()->setValue(333);
    EXPECT_NEAR(sounds.soundVolume(), 0.333F, 1e-4);
    EXPECT_EQ(m_view->volumeLabel()->text(), QStringLiteral("33%"));
    sounds.setSoundVolume(1.0F);
    EXPECT_EQ(m_view->volumeSlider()->value(), 1000);
    EXPECT_EQ(m_view->volumeLabel()->text(), QStringLiteral("100%"));
}

TEST_F(MenuBarViewTest, ThePreviewShowsTheNewestEntryAndCopiesAllOfIt) {
    LastTranscriptionPreview* preview = m_view->preview();
    EXPECT_FALSE(preview->isVisible()) << "an empty history shows nothing between the dividers";

    addEntry(QStringLiteral("older"), 10);
    const QString tenLines = QStringLiteral(
        "line one\nline two\nline three\nline four\nline five\nline six\n"
        "line seven\nline eight\nline nine\nline ten");
    addEntry(tenLines, 1);
    EXPECT_TRUE(preview->isVisible());
    ASSERT_NE(preview->entry(), nullptr);
    EXPECT_EQ(preview->entry()->text(), tenLines);
    EXPECT_EQ(preview->shownText().count(QLatin1Char('\n')), 2) << "three lines at most";

    preview->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), tenLines);
    EXPECT_EQ(preview->captionText(), QStringLiteral("Copied!"));
    m_env.clock().advanceSeconds(1.0);
    preview->click();
    m_env.clock().advanceSeconds(0.5);
    EXPECT_EQ(preview->captionText(), QStringLiteral("Click to Copy")) << "1.5 s after the first click";
    m_env.clock().advanceSeconds(1.0);
    EXPECT_EQ(preview->captionText(), QStringLiteral("Click to Copy"));

    // A new entry still being transcribed takes its place at once and says so; with no text to copy it
    // offers none, and a click leaves the user's clipboard alone.
    Transcription* pending = addEntry(QString(), 0, TranscriptionStatus::pending);
    EXPECT_EQ(preview->entry(), pending);
    EXPECT_EQ(preview->shownText(), QStringLiteral("Transcribing…"));
    EXPECT_EQ(preview->captionText(), QString());
    preview->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), tenLines);
    // One that failed says where to look rather than showing a blank.
    pending->setTranscriptionStatus(TranscriptionStatus::failed);
    ASSERT_TRUE(m_env.context().save());
    EXPECT_TRUE(preview->shownText().contains(QStringLiteral("could not be transcribed")));
    EXPECT_EQ(preview->captionText(), QString());
    // An edit shows once saved.
    pending->setText(QStringLiteral("edited"));
    ASSERT_TRUE(m_env.context().save());
    EXPECT_TRUE(preview->shownText().startsWith(QStringLiteral("edited")));
}

// A failed dictation's text is why it failed: the preview shows it, but offers it as no words to copy; while
// a retry transcribes its recording again, the preview says so instead; the retry's words are offered again.
TEST_F(MenuBarViewTest, ThePreviewOffersNoFailureSentenceToCopy) {
    LastTranscriptionPreview* preview = m_view->preview();
    const QString failure =
        QStringLiteral("Transcription Failed: The recording was interrupted before it could be transcribed.");
    Transcription* entry = addEntry(failure, 0, TranscriptionStatus::failed);
    const struct {
        const char* name;
        TranscriptionStatus status;
        QString text;
        QString shown;
        QString caption;  // empty: nothing offered to copy
    } states[] = {
        {"failed", TranscriptionStatus::failed, failure, failure, QString()},
        {"being retried", TranscriptionStatus::pending, failure, QStringLiteral("Transcribing again…"), QString()},
        {"retried", TranscriptionStatus::complete, QStringLiteral("Buy oat milk."), QStringLiteral("Buy oat milk."),
         QStringLiteral("Click to Copy")},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        entry->setText(state.text);
        entry->setTranscriptionStatus(state.status);
        ASSERT_TRUE(m_env.context().save());
        QGuiApplication::clipboard()->setText(QStringLiteral("the user's own"));
        EXPECT_EQ(preview->shownText().simplified(), state.shown) << "whole, in as many lines as it takes";
        EXPECT_EQ(preview->captionText(), state.caption);
        preview->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  state.caption.isEmpty() ? QStringLiteral("the user's own") : state.text);
    }
}

// Three lines of the newest entry show whole, with the margin under them, at the design size and at a
// 16 px desktop font (where a height counted in whole-pixel line steps cut the third line off).
TEST_F(MenuBarViewTest, ThePreviewsThreeLinesShowWholeAtEitherFontSize) {
    addEntry(QStringLiteral("Remind me to water the tomatoes before the heat comes back on Saturday, and buy "
                            "more of the good soil at the garden centre."),
             1);
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        relayoutAtFontPixels(pixels);
        LastTranscriptionPreview* preview = m_view->preview();
        ASSERT_EQ(preview->shownText().count(QLatin1Char('\n')), 2) << "three lines";
        const QImage picture = preview->grab().toImage();
        const QRgb background = picture.pixel(1, picture.height() - 1);
        const auto inkIn = [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    if (picture.pixel(x, y) != background) {
                        return true;
                    }
                }
            }
            return false;
        };
        EXPECT_FALSE(inkIn(picture.height() - 4, picture.height())) << "nothing drawn on the bottom margin";
        EXPECT_TRUE(inkIn(picture.height() / 2, picture.height() - 4)) << "the last line is there";
    }
}

// Where a dictation came to no words, the preview's advice in its place shows whole at a larger font too: cut
// at three lines it lost what to check. Either story, told once the entry is shown.
TEST_F(MenuBarViewTest, ThePreviewsNoteForADictationWithoutWordsShowsWhole) {
    const ApplicationFont restore;
    int minutesAgo = 3;
    for (const RecordingSound sound : {RecordingSound::silent, RecordingSound::audible}) {
        Transcription* entry = addEntry(QString(), --minutesAgo);
        RecordingSounds::shared().remember(entry->id(), sound);
        for (const int pixels : {13, 16}) {
            SCOPED_TRACE(pixels);
            relayoutAtFontPixels(pixels);
            const QString shown = m_view->preview()->shownText();
            EXPECT_FALSE(shown.contains(QChar(0x2026))) << shown.toStdString();
            EXPECT_EQ(QString(shown).replace(u'\n', u' ').simplified(), NoWordsStory::of(sound).text());
        }
    }
}

// The popup follows its content while it is open: an entry that arrives then (a dictation finished
// over it) shows whole, also with the wrapping update line (here while a check runs) that makes its
// height depend on its width.
TEST_F(MenuBarViewTest, ThePopupGrowsWithAnEntryThatArrivesWhileItIsOpen) {
    UpdateMonitor::shared().setIsChecking(true);
    const auto checked = qScopeGuard([] { UpdateMonitor::shared().setIsChecking(false); });
    ASSERT_TRUE(m_view->updateLine()->isVisible());
    const int before = m_view->height();
    // With nothing to show, one line parts the status from the rows, not the preview's two back to back.
    EXPECT_FALSE(m_view->preview()->isVisible());
    EXPECT_FALSE(m_view->dividerUnderPreview()->isVisible());
    addEntry(QStringLiteral("Remind me to water the tomatoes before the heat comes back on Saturday, and buy "
                            "more of the good soil at the garden centre."),
             0);
    LastTranscriptionPreview* preview = m_view->preview();
    ASSERT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        return preview->shownText().startsWith(QStringLiteral("Remind me"));
    }));
    EXPECT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        return preview->height() >= preview->heightForWidth(preview->width());
    })) << preview->height()
        << " of " << preview->heightForWidth(preview->width());
    EXPECT_GT(m_view->height(), before);
    EXPECT_GE(m_view->height(), m_view->sizeHint().height());
    EXPECT_TRUE(m_view->dividerUnderPreview()->isVisible()) << "the preview has its line under it again";
    EXPECT_LT(preview->geometry().bottom(), m_view->dividerUnderPreview()->y() + 1);
}

// A history that cannot be read (its table out of reach for a while) is no empty history: the preview
// keeps the entry it showed and says it could not read; one made meanwhile shows only that; reading again
// takes the note away.
TEST(LastTranscriptionPreviewReading, AHistoryThatCannotBeReadKeepsTheEntryShownWithTheNote) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("default.store"));
    auto store = ModelStore::open(
        file, ModelSchema(QVersionNumber(1, 0, 0), {Transcription::schema(), WordReplacement::schema()}));
    ASSERT_TRUE(store);
    ModelContext& context = store.value()->mainContext();
    FakeClock clock;
    context.insert(std::make_unique<Transcription>(QStringLiteral("kept on screen"), 2.0, std::nullopt,
                                                   TranscriptionStatus::complete, clock));
    ASSERT_TRUE(context.save());
    LastTranscriptionPreview preview(context, clock);
    preview.resize(300, preview.heightForWidth(300));
    ASSERT_NE(preview.entry(), nullptr);
    const int readHeight = preview.heightForWidth(300);
    SqliteProbe probe(file);

    ASSERT_TRUE(probe.execute(QStringLiteral("ALTER TABLE Transcription RENAME TO Unreachable")));
    context.insert(std::make_unique<WordReplacement>(QStringLiteral("gonna"), QStringLiteral("going to")));
    ASSERT_TRUE(context.save());  // any save makes the preview read again
    ASSERT_NE(preview.entry(), nullptr);
    EXPECT_EQ(preview.entry()->text(), QStringLiteral("kept on screen"));
    EXPECT_TRUE(preview.showsReadFailure());
    EXPECT_GT(preview.heightForWidth(300), readHeight) << "room for the note under the text";
    LastTranscriptionPreview opened(context, clock);
    EXPECT_EQ(opened.entry(), nullptr);
    EXPECT_TRUE(opened.showsReadFailure());
    EXPECT_GT(opened.heightForWidth(300), 0) << "the note takes room even with no entry to show";

    ASSERT_TRUE(probe.execute(QStringLiteral("ALTER TABLE Unreachable RENAME TO Transcription")));
    context.insert(std::make_unique<WordReplacement>(QStringLiteral("wanna"), QStringLiteral("want to")));
    ASSERT_TRUE(context.save());
    EXPECT_FALSE(preview.showsReadFailure());
    EXPECT_EQ(preview.heightForWidth(300), readHeight);
    ASSERT_NE(opened.entry(), nullptr);
    EXPECT_FALSE(opened.showsReadFailure());
}

TEST_F(MenuBarViewTest, RowsDoWhatTheySay) {
    // Reset Recorder Position forgets the saved place and tells the recorder.
    m_env.defaults().setString(QStringLiteral("MiniRecorderPanelFrame"), QStringLiteral("{10, 20}"));
    int resets = 0;
    const auto observer = NotificationCenter::defaultCenter().addObserver(
        AppNotifications::resetFloatingRecorderPosition, nullptr, [&](const Notification&) { ++resets; });
    row(QStringLiteral("Reset Recorder Position"))->click();
    EXPECT_FALSE(m_env.defaults().object(QStringLiteral("MiniRecorderPanelFrame")).isValid());
    EXPECT_EQ(resets, 1);
    NotificationCenter::defaultCenter().removeObserver(observer);

    // The taskbar row is a switch with its state, as in Settings: a click flips the mode and the box, and
    // the title stays put (a title that flipped beside a box would say the opposite of it). A change made
    // elsewhere shows in the box too.
    MenuRow* taskbar = row(QStringLiteral("Hide Taskbar Icon"));
    ASSERT_NE(taskbar, nullptr);
    ASSERT_TRUE(taskbar->isCheckable());
    EXPECT_FALSE(taskbar->isChecked());
    taskbar->click();
    EXPECT_TRUE(m_manager->isMenuBarOnly());
    EXPECT_TRUE(taskbar->isChecked());
    EXPECT_EQ(taskbar->text(), QStringLiteral("Hide Taskbar Icon"));
    EXPECT_EQ(ActivationPolicy::current(), ActivationPolicy::Policy::accessory);
    taskbar->click();
    EXPECT_FALSE(m_manager->isMenuBarOnly());
    EXPECT_FALSE(taskbar->isChecked());
    EXPECT_EQ(ActivationPolicy::current(), ActivationPolicy::Policy::regular);
    m_manager->setMenuBarOnly(true);
    EXPECT_TRUE(taskbar->isChecked());
    EXPECT_TRUE(m_actions->taskbarIcon()->isChecked()) << "the tray's menu says the same";
    m_manager->setMenuBarOnly(false);
    EXPECT_FALSE(taskbar->isChecked());
}

// "Paste Last Transcription" is offered only while the newest entry has a text to paste, and follows the
// history as it changes with the popup open.
TEST_F(MenuBarViewTest, PasteLastTranscriptionIsOfferedOnlyWithATextToPaste) {
    MenuRow* paste = row(QStringLiteral("Paste Last Transcription"));
    ASSERT_NE(paste, nullptr);
    EXPECT_FALSE(paste->isEnabled()) << "an empty history";
    EXPECT_FALSE(m_actions->pasteLastTranscription()->isEnabled()) << "nor in the tray's menu";

    Transcription* older = addEntry(QStringLiteral("Buy oat milk."), 10);
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_TRUE(m_actions->pasteLastTranscription()->isEnabled());

    // A newer dictation still being transcribed has nothing to paste yet; once it has its text, it has.
    Transcription* pending = addEntry(QString(), 1, TranscriptionStatus::pending);
    EXPECT_FALSE(paste->isEnabled());
    pending->setText(QStringLiteral("Call the garage."));
    pending->setTranscriptionStatus(TranscriptionStatus::complete);
    ASSERT_TRUE(m_env.context().save());
    EXPECT_TRUE(paste->isEnabled());

    // A failed newest entry has no text either.
    Transcription* failed = addEntry(QString(), 0, TranscriptionStatus::failed);
    EXPECT_FALSE(paste->isEnabled());

    // Emptied again.
    for (Transcription* entry : {older, pending, failed}) {
        m_env.context().remove(entry);
    }
    ASSERT_TRUE(m_env.context().save());
    EXPECT_FALSE(paste->isEnabled());
}

// A dictation whose entry found the disk full at its very first save is the last one all the same: the
// preview shows it, marked as not saved yet, and "Paste Last Transcription" offers its text, not an older
// dictation's. Stored once there is room, it loses the mark; dropped unsaved, the older one is back.
TEST_F(MenuBarViewTest, ADictationTheStoreNeverTookIsTheLastOneMarkedUntilStored) {
    addEntry(QStringLiteral("Buy oat milk."), 10);
    LastTranscriptionPreview* preview = m_view->preview();
    MenuRow* paste = row(QStringLiteral("Paste Last Transcription"));
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(preview->titleText(), QStringLiteral("Last Transcription"));

    SqliteDatabase& database = m_env.context().store().database();
    const auto keepOutOfStore = [&](const QString& text) -> Transcription* {
        EXPECT_TRUE(holdStoreAtItsSize(database));
        auto* entry = m_env.context().insert(
            std::make_unique<Transcription>(text, 3.0, std::nullopt, TranscriptionStatus::complete, m_env.clock()));
        const auto saved = m_env.context().save();
        EXPECT_TRUE(!saved.ok() && saved.error().isDiskFull());
        EXPECT_TRUE(liftStoreSizeLimit(database));
        return entry;
    };
    const QString text = QStringLiteral("Call the garage about the brakes. ").repeated(300).trimmed();
    Transcription* kept = keepOutOfStore(text);
    EXPECT_EQ(preview->entry(), kept);
    EXPECT_TRUE(preview->shownText().startsWith(QStringLiteral("Call the garage")));
    EXPECT_EQ(preview->titleText(), QStringLiteral("Last Transcription · Not Saved Yet"));
    EXPECT_EQ(preview->captionText(), QStringLiteral("Click to Copy"));
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_TRUE(m_actions->pasteLastTranscription()->isEnabled());
    preview->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    ASSERT_TRUE(m_env.context().save());
    EXPECT_EQ(preview->entry(), kept);
    EXPECT_EQ(preview->titleText(), QStringLiteral("Last Transcription"));

    // A second one, which a cancel drops before it is ever stored: the stored one is the last again.
    Transcription* dropped = keepOutOfStore(QStringLiteral("Never mind. ").repeated(400));
    EXPECT_EQ(preview->entry(), dropped);
    m_env.context().remove(dropped);
    EXPECT_EQ(preview->entry(), kept);
    EXPECT_EQ(preview->titleText(), QStringLiteral("Last Transcription"));
}

// The popup's small print holds 4.5:1 in its strokes on a real picture of the popup, in either appearance: the
// volume's percentage and the preview's caption, both at the smallest size the popup sets.
TEST_F(MenuBarViewTest, ThePopupsSmallPrintReadsInEitherAppearance) {
    addEntry(QStringLiteral("Buy oat milk."), 1);
    m_env.sounds().setSoundVolume(1.0F);
    LastTranscriptionPreview* preview = m_view->preview();
    TextLabel* volume = m_view->volumeLabel();
    ASSERT_EQ(volume->text(), QStringLiteral("100%"));
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        QCoreApplication::processEvents();
        for (const bool copied : {false, true}) {
            SCOPED_TRACE(testing::Message() << look << (copied ? ", copied" : ", at rest"));
            if (copied) {
                preview->click();
            }
            const QImage shot = m_view->grab().toImage();
            const auto strokes = [&](const QWidget* widget, const QRect& area) {
                return strokeContrast(
                    shot, imagePixels(shot, QRect(widget->mapTo(m_view.get(), area.topLeft()), area.size())));
            };
            EXPECT_GE(strokes(preview, preview->captionRect()), 4.5) << preview->captionText().toStdString();
            EXPECT_GE(strokes(volume, volume->rect()), 4.5) << "the volume's percentage";
            m_env.clock().advanceSeconds(LastTranscriptionPreview::kCopiedSeconds);
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// The mark of a dictation the store has not taken shares the header with "Click to Copy" (and "Copied!"
// after a click): at the design size and at a 16 px desktop font neither is drawn over the other, and the
// mark is never cut away. Where the line cannot hold both, the mark takes a line of its own under the title.
TEST_F(MenuBarViewTest, TheNotSavedMarkStaysWholeAndApartFromTheCaptionAtEitherFontSize) {
    SqliteDatabase& database = m_env.context().store().database();
    ASSERT_TRUE(holdStoreAtItsSize(database));
    // Longer than the room the store's pages have left.
    const QString text = QStringLiteral("Call the garage about the brakes. ").repeated(300).trimmed();
    m_env.context().insert(
        std::make_unique<Transcription>(text, 3.0, std::nullopt, TranscriptionStatus::complete, m_env.clock()));
    const auto saved = m_env.context().save();
    ASSERT_TRUE(!saved.ok() && saved.error().isDiskFull());
    ASSERT_TRUE(liftStoreSizeLimit(database));
    LastTranscriptionPreview* preview = m_view->preview();
    ASSERT_EQ(preview->titleText(), QStringLiteral("Last Transcription · Not Saved Yet"));

    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        for (const bool copied : {false, true}) {
            SCOPED_TRACE(testing::Message() << pixels << " px, " << (copied ? "copied" : "at rest"));
            relayoutAtFontPixels(pixels);
            if (copied) {
                preview->click();
                ASSERT_EQ(preview->captionText(), QStringLiteral("Copied!"));
            }
            const QStringList problems = TextFit::problems(m_view.get());
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
            const QStringList title = preview->titleLines();
            EXPECT_TRUE(title.last().endsWith(kNotSavedYetWords)) << title.join(QLatin1Char('|')).toStdString();
            EXPECT_GE(preview->height(), preview->heightForWidth(preview->width())) << "the title's lines fit";
            m_env.clock().advanceSeconds(LastTranscriptionPreview::kCopiedSeconds);
        }
    }
}

TEST_F(MenuBarViewTest, FeedbackIsOfferedOnlyWhereTheBuildCanSendIt) {
    MenuRow* feedback = row(QStringLiteral("Send Feedback"));
    ASSERT_NE(feedback, nullptr);
    EXPECT_FALSE(feedback->isVisible()) << "no address: every send would fail";
    EXPECT_FALSE(m_actions->sendFeedback()->isVisible()) << "nor in the tray's menu or the window's";
    m_env.defaults().setString(FeedbackService::kEndpointKey, QStringLiteral("https://feedback.example/submit"));
    EXPECT_TRUE(feedback->isVisible());
    EXPECT_TRUE(m_actions->sendFeedback()->isVisible());
}

TEST_F(MenuBarViewTest, SendFeedbackOpensTheDashboardAndThenTheForm) {
    m_env.defaults().setString(FeedbackService::kEndpointKey, QStringLiteral("https://feedback.example/submit"));
    QWidget window;
    WindowManager::shared().registerMainWindowIfNeeded(&window);
    QStringList seen;
    const auto navigation = NotificationCenter::defaultCenter().addObserver(
        AppNotifications::navigateToDestination, nullptr, [&](const Notification& notification) {
            seen << QStringLiteral("navigate:") + AppNotifications::destination(notification).value_or(QString());
        });
    const auto feedback = NotificationCenter::defaultCenter().addObserver(
        AppNotifications::showFeedbackPopover, nullptr, [&](const Notification&) { seen << QStringLiteral("form"); });

    row(QStringLiteral("Send Feedback"))->click();
    EXPECT_TRUE(window.isVisible());
    m_env.clock().advanceSeconds(0.29);
    EXPECT_EQ(seen, QStringList{QStringLiteral("navigate:Dashboard")});
    m_env.clock().advanceSeconds(0.01);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("navigate:Dashboard"), QStringLiteral("form")}));

    NotificationCenter::defaultCenter().removeObserver(navigation);
    NotificationCenter::defaultCenter().removeObserver(feedback);
}

TEST_F(MenuBarViewTest, AModelNotDownloadedIsFetchedOnTheModelsPageAndAUsableOneIsSelected) {
    QWidget window;
    WindowManager::shared().registerMainWindowIfNeeded(&window);
    QStringList pages;
    const auto navigation = NotificationCenter::defaultCenter().addObserver(
        AppNotifications::navigateToDestination, nullptr, [&](const Notification& notification) {
            pages << AppNotifications::destination(notification).value_or(QString());
        });
    TranscriptionState& state = m_env.state();
    const QString before = state.currentTranscriptionModel()->name();
    const auto entry = [&](const QString& prefix) -> QAction* {
        entries(m_actions->modelMenu());
        for (QAction* action : m_actions->modelMenu()->actions()) {
            if (action->text().startsWith(prefix)) {
                return action;
            }
        }
        return nullptr;
    };

    QAction* missing = nullptr;
    std::optional<TranscriptionModel> system;
    for (const TranscriptionModel& model : state.allAvailableModels()) {
        if (model.provider() == ModelProvider::local && model.name() != before && !missing) {
            missing = entry(model.displayName());
        } else if (model.provider() == ModelProvider::nativeApple) {
            system = model;
        }
    }
    ASSERT_NE(missing, nullptr);
    missing->trigger();
    m_env.clock().advance(MenuBarManager::kNavigationDelay);
    EXPECT_EQ(pages, QStringList{QStringLiteral("AI Models")});
    EXPECT_EQ(state.currentTranscriptionModel()->name(), before) << "nothing to switch to yet";

    ASSERT_TRUE(system) << "the system speech engine is installed here";
    QAction* usable = entry(system->displayName());
    ASSERT_NE(usable, nullptr);
    EXPECT_FALSE(usable->text().contains(QStringLiteral("Not downloaded")));
    usable->trigger();
    EXPECT_EQ(state.currentTranscriptionModel()->name(), system->name());
    EXPECT_EQ(m_view->currentStatusText(), QStringLiteral("Ready — ") + system->displayName());
    NotificationCenter::defaultCenter().removeObserver(navigation);
}

TEST_F(MenuBarViewTest, LaunchAtLoginWritesTheLoginItemAndReadsItOnOpening) {
    LoginItem& item = m_env.loginItem();
    ASSERT_FALSE(item.isEnabled());
    QAction* login = m_actions->launchAtLogin();
    MenuRow* box = row(QStringLiteral("Launch at Login"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isCheckable());
    EXPECT_FALSE(login->isChecked());
    box->click();
    EXPECT_TRUE(item.isEnabled());
    EXPECT_TRUE(login->isChecked());
    EXPECT_TRUE(box->isChecked());

    // Changed elsewhere: seen the next time the popup opens.
    item.setEnabled(false);
    m_view->hide();
    m_view->show();
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(box->isChecked());
}

// A change the desktop does not take flips the box back and says why on screen.
TEST_F(MenuBarViewTest, ALaunchAtLoginChangeThatFailsSaysWhy) {
    const QString folder = QFileInfo(m_env.loginItem().entryPath()).path();
    QFile blocker(folder);  // a file where the autostart folder would go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MenuRow* box = row(QStringLiteral("Launch at Login"));
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(m_actions->launchAtLogin()->isChecked());
    const NotificationManager& notes = NotificationManager::shared();
    ASSERT_TRUE(notes.currentTitle().has_value());
    EXPECT_TRUE(notes.currentTitle()->startsWith(QStringLiteral("Quelvox could not be set to open at login.")));
    EXPECT_TRUE(notes.currentTitle()->contains(folder)) << notes.currentTitle()->toStdString();
    EXPECT_EQ(notes.currentType(), NotificationType::warning);
    QFile::remove(folder);
}

// At rest the status line says "Ready" only where the recording key could start: the sound server and a
// microphone are asked for each time the popup opens, as the key asks at its press.
TEST_F(MenuBarViewTest, TheStatusLineChecksTheSoundServerAsTheKeyDoes) {
    TranscriptionState& state = m_env.state();
    for (const TranscriptionModel& model : state.allAvailableModels()) {
        if (model.provider() == ModelProvider::nativeApple && state.isUsable(model)) {
            state.setDefaultTranscriptionModel(model);
        }
    }
    ASSERT_TRUE(state.isUsable(*state.currentTranscriptionModel())) << "the system speech engine is installed here";
    const QString name = currentModelName();
    FakeAudioHal& hal = m_env.hal();
    const auto reopened = [&] {
        m_view->hide();
        m_view->show();
        PermissionChecks::waitForSoundServerAnswers();
        QCoreApplication::processEvents();
        return m_view->currentStatusText();
    };
    EXPECT_EQ(reopened(), QStringLiteral("Ready — ") + name);
    hal.failure = AudioHalError{AudioHalError::Kind::serviceNotResponding, 0};
    EXPECT_EQ(reopened(), QStringLiteral("No sound server — ") + name);
    hal.failure.reset();
    const auto sources = hal.sources;
    hal.sources.clear();
    EXPECT_EQ(reopened(), QStringLiteral("No microphone — ") + name);
    hal.sources = sources;
    EXPECT_EQ(reopened(), QStringLiteral("Ready — ") + name);
}

}  // namespace
