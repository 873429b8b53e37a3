#include "SettingsPageFixture.h"
#include "core/AppNotifications.h"
#include "core/NotificationManager.h"
#include "core/SettingsKeys.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/desktop/DesktopRoutes.h"
#include "platform/desktop/ShortcutNames.h"
#include "support/ContrastRatio.h"
#include "support/StdString.h"
#include "ui/common/Appearance.h"
#include "ui/common/SearchField.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/ShortcutRecorder.h"
#include "ui/common/TextLabel.h"
#include "ui/dashboard/stats/CumulativeStats.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/onboarding/FakeOnboardingProbes.h"
#include "ui/settings/AppProfilesSection.h"
#include "ui/settings/CommandLine.h"
#include "ui/settings/HotkeyPicker.h"
#include "ui/settings/KeyboardDevicesRow.h"
#include "ui/settings/KeyboardShortcutsSection.h"
#include "ui/settings/RecordingTriggerSection.h"
#include "ui/settings/SettingsSearchResults.h"
#include "ui/settings/SettingsToggleRow.h"
#include "ui/settings/TranscriptionPromptSection.h"
#include "ui/window/MenuBarManager.h"
#include "updates/AboutView.h"
#include "updates/CheckForUpdatesView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

// The settings page as a user meets it: what a fresh installation shows, what each control stores, how
// a change made elsewhere shows up, the search and its scroll, the recording-key rules and the prompt.

namespace {

// Public: the tables' steps reach the page through it.
class SettingsViewTest : public SettingsPageFixture {
public:
    QCheckBox* toggle(const QString& row) const {
        auto* found = find<SettingsToggleRow>(row);
        return found ? found->checkBox() : nullptr;
    }
    HotkeyManager& hotkeys() { return m_env->hotkeys(); }
    RecordingTriggerSection* trigger() const {
        return find<RecordingTriggerSection>(QStringLiteral("recordingTrigger"));
    }
    UserDefaults& defaults() { return m_env->defaults(); }
};

// Every control of the Recording and Advanced tabs: what it shows on a fresh installation, what using it
// stores, and that a value written by someone else (the tray, another window, the object's owner)
// moves it.
TEST_F(SettingsViewTest, EachControlShowsItsDefaultStoresItsValueAndFollowsOutsideWrites) {
    struct Row {
        const char* name;
        SettingsTab tab;
        std::function<QString(SettingsViewTest&)> shown;
        QString fresh;
        std::function<void(SettingsViewTest&)> use;
        QString key;
        QVariant stored;
        std::function<void(SettingsViewTest&)> writeElsewhere;
        QString shownAfter;
    };
    const auto box = [](const char* row) {
        return [row](SettingsViewTest& t) {
            QCheckBox* check = t.toggle(QString::fromLatin1(row));
            return check == nullptr ? QStringLiteral("missing") : QString::number(check->isChecked());
        };
    };
    const auto clickBox = [](const char* row) {
        return [row](SettingsViewTest& t) { t.toggle(QString::fromLatin1(row))->click(); };
    };
    const auto setBool = [](const QString& key, bool value) {
        return [key, value](SettingsViewTest& t) { t.defaults().setBool(key, value); };
    };
    const auto combo = [](const char* name) {
        return [name](SettingsViewTest& t) { return t.find<QComboBox>(QString::fromLatin1(name))->currentText(); };
    };
    const auto choose = [](const char* name, const char* text) {
        return [name, text](SettingsViewTest& t) {
            auto* picker = t.find<QComboBox>(QString::fromLatin1(name));
            const int index = picker->findText(QString::fromUtf8(text));
            picker->setCurrentIndex(index);
            Q_EMIT picker->activated(index);
        };
    };
    const Row rows[] = {
        {"Floating Window", SettingsTab::recording, box("floatingWindow"), "1", clickBox("floatingWindow"),
         QStringLiteral("FloatingRecorderEnabled"), false,
         [](SettingsViewTest& t) { t.m_env->state().setFloatingRecorderEnabled(true); }, "1"},
        {"Top Strip", SettingsTab::recording, box("topStrip"), "0", clickBox("topStrip"),
         QStringLiteral("NotchRecorderEnabled"), true,
         [](SettingsViewTest& t) { t.m_env->state().setNotchRecorderEnabled(false); }, "0"},
        {"Tray Icon", SettingsTab::recording, box("trayIcon"), "1", clickBox("trayIcon"),
         QStringLiteral("MenuBarRecorderEnabled"), false,
         [](SettingsViewTest& t) { t.m_env->state().setMenuBarRecorderEnabled(true); }, "1"},
        {"Primary Hotkey", SettingsTab::recording, combo("primaryHotkey"), "Right Control",
         choose("primaryHotkey", "Right Alt"), QStringLiteral("selectedHotkey1"), QStringLiteral("rightOption"),
         [](SettingsViewTest& t) { t.hotkeys().setSelectedHotkey1(HotkeyOption::rightShift); }, "Right Shift"},
        {"Middle-Click Toggle", SettingsTab::recording,
         [](SettingsViewTest& t) {
             return QString::number(t.find<QCheckBox>(QStringLiteral("middleClickToggle"))->isChecked());
         },
         "0", [](SettingsViewTest& t) { t.find<QCheckBox>(QStringLiteral("middleClickToggle"))->click(); },
         QStringLiteral("isMiddleClickToggleEnabled"), true,
         [](SettingsViewTest& t) { t.hotkeys().setMiddleClickToggleEnabled(false); }, "0"},
        {"Quick Tap Starts Hands-Free", SettingsTab::recording, box("quickTapStartsHandsFree"), "1",
         clickBox("quickTapStartsHandsFree"), SettingsKeys::quickTapStartsHandsFree, false,
         setBool(SettingsKeys::quickTapStartsHandsFree, true), "1"},
        {"Use Keyboard Devices", SettingsTab::recording, box("useKeyboardDevices"), "0", clickBox("useKeyboardDevices"),
         InputRoute::kUseKeyboardDevicesKey, true, setBool(InputRoute::kUseKeyboardDevicesKey, false), "0"},
        {"Keep Microphone Ready", SettingsTab::recording, box("keepMicReady"), "0", clickBox("keepMicReady"),
         SettingsKeys::keepMicReady, true, setBool(SettingsKeys::keepMicReady, false), "0"},
        {"Transcription Prompt", SettingsTab::recording,
         [](SettingsViewTest& t) { return t.find<QPlainTextEdit>(QStringLiteral("promptEditor"))->toPlainText(); },
         "Proper punctuation and capitalization.",
         [](SettingsViewTest& t) {
             auto* editor = t.find<QPlainTextEdit>(QStringLiteral("promptEditor"));
             editor->setFocus();
             editor->moveCursor(QTextCursor::End);
             QTest::keyClicks(editor, QStringLiteral(" Kubernetes "));
         },
         SettingsKeys::transcriptionPrompt, QStringLiteral("Proper punctuation and capitalization. Kubernetes "),
         [](SettingsViewTest& t) {
             t.defaults().setString(SettingsKeys::transcriptionPrompt, QStringLiteral("Names."));
         },
         "Names."},
        {"Auto-Formatting", SettingsTab::recording, box("IsTextFormattingEnabled"), "1",
         clickBox("IsTextFormattingEnabled"), SettingsKeys::isTextFormattingEnabled, false,
         setBool(SettingsKeys::isTextFormattingEnabled, true), "1"},
        {"Remove Filler Words", SettingsTab::recording, box("RemoveFillerWords"), "1", clickBox("RemoveFillerWords"),
         SettingsKeys::removeFillerWords, false, setBool(SettingsKeys::removeFillerWords, true), "1"},
        {"Add Space After Paste", SettingsTab::recording, box("AppendTrailingSpace"), "1",
         clickBox("AppendTrailingSpace"), SettingsKeys::appendTrailingSpace, false,
         setBool(SettingsKeys::appendTrailingSpace, true), "1"},
        {"Auto-Learn Corrections", SettingsTab::recording, box("AutoLearnCorrections"), "1",
         clickBox("AutoLearnCorrections"), SettingsKeys::autoLearnCorrections, false,
         setBool(SettingsKeys::autoLearnCorrections, true), "1"},
        {"App Theme", SettingsTab::advanced,
         [](SettingsViewTest& t) { return t.find<SegmentedPicker>(QStringLiteral("appTheme"))->currentText(); },
         "System", [](SettingsViewTest& t) { t.find<SegmentedPicker>(QStringLiteral("appTheme"))->setCurrentIndex(2); },
         SettingsKeys::appearanceMode, QStringLiteral("dark"),
         [](SettingsViewTest& t) { t.defaults().setString(SettingsKeys::appearanceMode, QStringLiteral("light")); },
         "Light"},
        {"Hide Taskbar Icon", SettingsTab::advanced, box("hideTaskbarIcon"), "0", clickBox("hideTaskbarIcon"),
         QStringLiteral("IsMenuBarOnly"), true,
         [](SettingsViewTest& t) { t.m_env->menuBarManager().setMenuBarOnly(false); }, "0"},
        {"Keep Transcriptions For", SettingsTab::advanced, combo("retention"), "1 Week", choose("retention", "Forever"),
         SettingsKeys::transcriptionRetentionDays, -1,
         [](SettingsViewTest& t) { t.defaults().setInteger(SettingsKeys::transcriptionRetentionDays, 30); }, "1 Month"},
    };
    // The start-up's registered defaults are what a fresh installation reads.
    defaults().registerDefaults(SettingsKeys::registeredDefaults());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        openPage(row.tab);
        EXPECT_EQ(str(row.shown(*this)), str(row.fresh)) << "fresh";
        row.use(*this);
        EXPECT_EQ(defaults().object(row.key), row.stored);
        row.writeElsewhere(*this);
        EXPECT_EQ(str(row.shown(*this)), str(row.shownAfter)) << "after a write elsewhere";
    }
}

TEST_F(SettingsViewTest, ChoosingAResultOpensItsTabClearsTheQueryAndScrollsItsSectionUpAMomentLater) {
    SettingsView& page = openPage(SettingsTab::soundAndMic);
    QSignalSpy scrolled(&page, &SettingsView::scrolledToSection);

    page.setSearchText(QStringLiteral("middle"));
    SettingsSearchResults* results = page.searchResults();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->results().size(), 1);
    EXPECT_EQ(results->results().first().title, QStringLiteral("Middle-Click Toggle"));
    click(results->row(0));

    EXPECT_EQ(page.selectedTab(), SettingsTab::recording);
    EXPECT_EQ(page.searchText(), QString());
    EXPECT_EQ(page.searchResults(), nullptr);
    EXPECT_EQ(page.scrollTarget(), QStringLiteral("recordingTrigger"));
    m_env->clock().advance(std::chrono::milliseconds(199));
    EXPECT_TRUE(scrolled.isEmpty()) << "the tab is laid out first";

    // Chosen again before the scroll: the target is the same, so one scroll follows.
    page.setSearchText(QStringLiteral("hands free"));
    click(page.searchResults()->row(0));
    m_env->clock().advance(std::chrono::milliseconds(1));
    m_env->clock().advance(SettingsView::kScrollDelay);
    ASSERT_EQ(scrolled.size(), 1);
    EXPECT_EQ(scrolled.first().first().toString(), QStringLiteral("recordingTrigger"));
    EXPECT_FALSE(page.scrollTarget());

    QWidget* section = page.section(QStringLiteral("recordingTrigger"));
    ASSERT_NE(section, nullptr);
    const auto sectionTop = [&] { return section->mapTo(page.scrollArea()->viewport(), QPoint(0, 0)).y(); };
    EXPECT_TRUE(waitUntil([&] { return sectionTop() == 0; })) << "at " << sectionTop();

    // Results of the tabs without sections open them at the top, without a scroll.
    page.setSearchText(QStringLiteral("privacy reset"));
    ASSERT_EQ(page.searchResults()->results().size(), 1);
    click(page.searchResults()->row(0));
    EXPECT_EQ(page.selectedTab(), SettingsTab::permissions);
    EXPECT_FALSE(page.scrollTarget());
    m_env->clock().advance(SettingsView::kScrollDelay * 2);
    EXPECT_EQ(scrolled.size(), 1);
}

TEST_F(SettingsViewTest, TheQueryDecidesBetweenResultsAndTheTab) {
    SettingsView& page = openPage(SettingsTab::recording);
    auto* clear = page.searchField()->clearButton();

    // The page opens with no caret in the search field; Tab reaches the field first.
    page.activateWindow();
    if (!QTest::qWaitForWindowActive(&page, 2000)) {
        QApplication::setActiveWindow(&page);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.searchField()->field()->hasFocus());
    EXPECT_FALSE(page.searchField()->isSearchFocused());
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &page, Qt::Key_Tab);
    EXPECT_TRUE(page.searchField()->field()->hasFocus());

    // Spaces are a query for the clear button, not for the results.
    page.setSearchText(QStringLiteral("   "));
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(page.searchResults(), nullptr);
    EXPECT_NE(page.section(QStringLiteral("recorderStyle")), nullptr);

    page.setSearchText(QStringLiteral("xyz"));
    ASSERT_NE(page.searchResults(), nullptr);
    EXPECT_EQ(page.searchResults()->emptyText(), QStringLiteral("No setting matches \u201Cxyz\u201D"));
    // The results come from every tab: none shows as the open one.
    EXPECT_EQ(page.tabPicker()->currentIndex(), -1);
    click(clear);
    EXPECT_EQ(page.tabPicker()->currentIndex(), 1) << "the tab open before the search";

    // A tab picked while searching is the way out of the search: that tab shows, picked.
    page.setSearchText(QStringLiteral("mic"));
    ASSERT_NE(page.searchResults(), nullptr);
    EXPECT_EQ(page.tabPicker()->currentIndex(), -1);
    // Each row says under its title why it is there, where the title does not.
    for (const auto& [index, reason] : {std::pair{0, ""}, std::pair{2, "Matches \u201CSound & Mic\u201D"}}) {
        const auto* line = page.searchResults()->row(index)->findChild<TextLabel*>(QStringLiteral("reason"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->isVisible(), *reason != '\0') << index;
        EXPECT_EQ(line->text(), QString::fromUtf8(reason)) << index;
    }
    // A row with no reason is as tall as one with it, its title centred in it: one kind of row.
    QCoreApplication::processEvents();
    const QWidget* single = page.searchResults()->row(0);
    const QWidget* twoLines = page.searchResults()->row(2);
    EXPECT_EQ(single->height(), twoLines->height());
    const auto* title = single->findChildren<TextLabel*>().value(0);
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->mapTo(single, title->rect().center()).y(), single->rect().center().y(), 3);
    page.tabPicker()->setCurrentIndex(2);
    EXPECT_EQ(page.selectedTab(), SettingsTab::advanced);
    EXPECT_EQ(page.searchResults(), nullptr);
    EXPECT_EQ(page.searchText(), QString());
    EXPECT_EQ(page.tabPicker()->currentIndex(), 2);
    EXPECT_FALSE(clear->isVisible());
    EXPECT_NE(page.section(QStringLiteral("historyCleanup")), nullptr);

    // The window names a tab while the page is shown: it opens at once.
    page.showTab(SettingsTab::recording);
    EXPECT_EQ(page.tabPicker()->currentIndex(), 1);
    EXPECT_NE(page.section(QStringLiteral("textCleanup")), nullptr);
}

TEST_F(SettingsViewTest, TheRecordingKeyPickersShowWhatTheHotkeyRulesKept) {
    struct Step {
        const char* what;
        std::function<void(SettingsViewTest&)> act;
        const char* first;  // stored raw values
        const char* second;
        bool secondaryShown;
    };
    const auto pick = [](bool primary, const char* shown) {
        return [primary, shown](SettingsViewTest& t) {
            HotkeyPicker* picker = primary ? t.trigger()->primaryPicker() : t.trigger()->secondaryPicker();
            const int index = picker->findText(QString::fromUtf8(shown));
            ASSERT_GE(index, 0) << shown;
            picker->setCurrentIndex(index);
            Q_EMIT picker->activated(index);
        };
    };
    const auto press = [](QAbstractButton* (RecordingTriggerSection::*button)() const) {
        return [button](SettingsViewTest& t) { (t.trigger()->*button)()->click(); };
    };
    const Step steps[] = {
        {"primary none while the second is none: the default key stays", pick(true, "None"), "rightControl", "none",
         false},
        {"a second key", pick(false, "Right Shift"), "rightControl", "rightShift", true},
        {"now the primary may be none", pick(true, "None"), "none", "rightShift", true},
        {"removing the second while the first is none keeps a key", press(&RecordingTriggerSection::removeSecondButton),
         "none", "rightControl", true},
        {"both on the same key", pick(true, "Right Control"), "rightControl", "rightControl", true},
        {"the second removed", press(&RecordingTriggerSection::removeSecondButton), "rightControl", "none", false},
        {"added, then none picked: the block stays", press(&RecordingTriggerSection::addSecondButton), "rightControl",
         "none", true},
        {"", pick(false, "None"), "rightControl", "none", true},
    };
    openPage(SettingsTab::recording);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(*this);
        EXPECT_EQ(str(defaults().string(QStringLiteral("selectedHotkey1"))), step.first);
        // Never stored reads as none.
        EXPECT_EQ(str(defaults().string(QStringLiteral("selectedHotkey2"), QStringLiteral("none"))), step.second);
        EXPECT_EQ(trigger()->primaryPicker()->option(), hotkeys().selectedHotkey1())
            << "the picker shows the rule's result";
        EXPECT_EQ(trigger()->secondaryBlock()->isVisible(), step.secondaryShown);
        EXPECT_EQ(trigger()->addSecondButton()->isVisible(), !step.secondaryShown);
        if (step.secondaryShown) {
            EXPECT_EQ(trigger()->secondaryPicker()->mapTo(trigger(), QPoint(0, 0)).x(),
                      trigger()->primaryPicker()->mapTo(trigger(), QPoint(0, 0)).x())
                << "the second picker stands under the first, its recorder hidden or not";
        }
    }

    // A second key kept from an earlier visit, set to none here: the block goes.
    hotkeys().setSelectedHotkey2(HotkeyOption::rightShift);
    openPage(SettingsTab::recording);
    pick(false, "None")(*this);
    EXPECT_FALSE(trigger()->secondaryBlock()->isVisible());
    EXPECT_TRUE(trigger()->addSecondButton()->isVisible());
}

// The keyboard-devices switch tells, beside and beneath it, what the key route found missing once it was
// asked for (the box stays ticked: on, not working yet), and steps aside where the X server sees every key.
TEST_F(SettingsViewTest, TheKeyboardDevicesSwitchShowsTheMissingAccessAndHidesOnX11) {
    openPage(SettingsTab::recording);
    KeyboardDevicesRow* row = trigger()->keyboardDevices();
    ASSERT_NE(row, nullptr);
    const struct {
        const char* name;
        InputRoute route;
        bool rowShown;
        bool noteShown;
    } steps[] = {
        {"commands, nothing asked", InputRoute::command(), true, false},
        {"devices refused",
         [] {
             InputRoute route = InputRoute::command();
             route.missingConsent = InputRoute::kNoDeviceAccess;
             return route;
         }(),
         true, true},
        {"devices read", InputRoute::keyboardDevices(), true, false},
        {"X11", InputRoute::x11(), false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        DesktopRoutes::shared().setKeyRoute(step.route);
        EXPECT_EQ(row->isVisibleTo(trigger()), step.rowShown);
        EXPECT_EQ(row->status()->isVisibleTo(row), step.noteShown);
        EXPECT_EQ(row->accessNote()->isVisibleTo(row), step.noteShown);
        EXPECT_EQ(row->accessCommand()->isVisibleTo(row), step.noteShown);
    }
    // What the switch does, in words a user knows: the hotkey the switch is for by its name.
    EXPECT_EQ(str(row->findChild<SettingsToggleRow*>()->explanation()->text()),
              "Reads your keyboards directly, so that even a single-key hotkey such as Right Control works over "
              "every window on Wayland. Quelvox listens for your hotkeys and shortcuts only.");

    InputRoute refused = InputRoute::command();
    refused.missingConsent = InputRoute::kNoDeviceAccess;
    m_env->defaults().setBool(InputRoute::kUseKeyboardDevicesKey, true);
    DesktopRoutes::shared().setKeyRoute(refused);
    QCoreApplication::processEvents();
    EXPECT_TRUE(row->checkBox()->isChecked()) << "the setting is kept for the next login";
    // On but blocked: said on the switch's own line, right after its label, in orange.
    EXPECT_EQ(str(row->statusText()->text()), "No access yet");
    const QRect label = row->checkBox()->geometry();
    const QRect status = row->status()->geometry();
    EXPECT_NEAR(status.center().y(), label.center().y(), 3);
    EXPECT_LT(status.left() - label.right(), 24);
    EXPECT_EQ(row->statusText()->textColour(), QVColors::hue(QVColors::Hue::orange, row->palette()));
    // It says how, and that the access counts from the next login; the command is there to select or copy,
    // its Copy right after it, not across the card.
    EXPECT_EQ(str(row->accessNote()->text()),
              "Quelvox may not read the keyboards yet: add yourself to the input group with this command in a "
              "terminal, then log out and back in.");
    EXPECT_EQ(str(row->accessCommand()->text()->text()), "sudo usermod -aG input $USER");
    const QWidget* command = row->accessCommand()->text();
    const QWidget* copy = row->accessCommand()->copyButton();
    EXPECT_LT(copy->mapTo(row, QPoint(0, 0)).x() - command->mapTo(row, QPoint(command->width(), 0)).x(), 24);
    EXPECT_LT(row->accessCommand()->width(), row->width() / 2);
    QGuiApplication::clipboard()->clear();
    row->accessCommand()->copyButton()->click();
    EXPECT_EQ(str(QGuiApplication::clipboard()->text()), "sudo usermod -aG input $USER");
    DesktopRoutes::shared().setKeyRoute(InputRoute::none());
}

TEST_F(SettingsViewTest, CustomShowsItsRecorderAndTheRecordedShortcutSurvivesAnotherChoice) {
    GlobalShortcuts& shortcuts = hotkeys().shortcuts();
    shortcuts.setShortcut(ShortcutNames::toggleMiniRecorder, QKeySequence(Qt::ALT | Qt::Key_Slash));
    openPage(SettingsTab::recording);
    RecordingTriggerSection* section = trigger();
    EXPECT_FALSE(section->primaryRecorder()->isVisible());
    hotkeys().setSelectedHotkey1(HotkeyOption::custom);
    ASSERT_TRUE(section->primaryRecorder()->isVisible());
    EXPECT_EQ(section->primaryRecorder()->displayedText(), QStringLiteral("Alt+/"));
    hotkeys().setSelectedHotkey1(HotkeyOption::rightOption);
    EXPECT_FALSE(section->primaryRecorder()->isVisible());
    hotkeys().setSelectedHotkey1(HotkeyOption::custom);
    EXPECT_EQ(section->primaryRecorder()->displayedText(), QStringLiteral("Alt+/"));

    // The middle button's switch says that the button is held, to start and to finish, like every switch
    // beside it says what it does. Its delay: shown as 100 ms until set, stored in steps of 50.
    auto* middleRow = qobject_cast<SettingsToggleRow*>(section->middleClickToggle()->parentWidget());
    ASSERT_NE(middleRow, nullptr);
    EXPECT_TRUE(middleRow->explanation()->isVisible());
    EXPECT_EQ(str(middleRow->explanation()->text()),
              "Click the middle mouse button to start recording, and click it again to finish.");
    section->middleClickToggle()->click();
    ASSERT_TRUE(section->delayRow()->isVisible());
    EXPECT_EQ(section->delayText()->text(), QStringLiteral("100ms"));
    section->delaySlider()->setValue(7);
    EXPECT_EQ(defaults().integer(QStringLiteral("middleClickActivationDelay")), 350);
    EXPECT_EQ(section->delayText()->text(), QStringLiteral("350ms"));
    section->delaySlider()->setValue(section->delaySlider()->maximum());
    EXPECT_EQ(defaults().integer(QStringLiteral("middleClickActivationDelay")), 1000);
    section->middleClickToggle()->click();
    EXPECT_FALSE(section->delayRow()->isVisible());
}

// A key set to "Custom" with no shortcut recorded starts nothing: the page says so under that key, on the
// recorder's button face as well, until a shortcut is recorded, and not for a key that is not "Custom".
TEST_F(SettingsViewTest, ACustomKeyWithNothingRecordedSaysSoUntilOneIsRecorded) {
    GlobalShortcuts& shortcuts = hotkeys().shortcuts();
    const QString first = ShortcutNames::toggleMiniRecorder;
    const QString second = ShortcutNames::toggleMiniRecorder2;
    struct Step {
        const char* what;
        std::function<void(SettingsViewTest&)> act;
        bool firstNote;
        bool secondNote;
    };
    const Step steps[] = {
        {"custom, nothing recorded",
         [&](SettingsViewTest& t) {
             shortcuts.reset(first);
             t.hotkeys().setSelectedHotkey1(HotkeyOption::custom);
         },
         true, false},
        {"recorded", [&](SettingsViewTest&) { shortcuts.setShortcut(first, QKeySequence(Qt::CTRL | Qt::Key_F9)); },
         false, false},
        {"cleared again", [&](SettingsViewTest& t) { t.trigger()->primaryRecorder()->clearButton()->click(); }, true,
         false},
        {"another key: the note goes with the recorder",
         [&](SettingsViewTest& t) { t.hotkeys().setSelectedHotkey1(HotkeyOption::rightControl); }, false, false},
        {"the second key custom, nothing recorded",
         [&](SettingsViewTest& t) {
             shortcuts.reset(second);
             t.hotkeys().setSelectedHotkey2(HotkeyOption::custom);
         },
         false, true},
        {"the second recorded",
         [&](SettingsViewTest&) { shortcuts.setShortcut(second, QKeySequence(Qt::ALT | Qt::Key_F8)); }, false, false},
    };
    openPage(SettingsTab::recording);
    RecordingTriggerSection* section = trigger();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(*this);
        EXPECT_EQ(section->primaryUnrecordedNote()->isVisible(), step.firstNote);
        EXPECT_EQ(section->secondaryUnrecordedNote()->isVisible(), step.secondNote);
        for (ShortcutRecorder* recorder : {section->primaryRecorder(), section->secondaryRecorder()}) {
            if (recorder->isVisible() && !recorder->shortcut()) {
                EXPECT_EQ(str(recorder->faceText()), "Record Shortcut");
            }
        }
    }
    EXPECT_EQ(str(section->primaryUnrecordedNote()->text()),
              "No shortcut recorded yet \u2014 this hotkey does nothing until you record one.");
}

TEST_F(SettingsViewTest, ResetPositionForgetsTheFloatingRecordersPlaceOnOrOff) {
    defaults().setString(QStringLiteral("MiniRecorderPanelFrame"), QStringLiteral("{40, 600}"));
    m_env->state().setFloatingRecorderEnabled(false);
    int resets = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(AppNotifications::resetFloatingRecorderPosition, &observer,
                                                    [&](const Notification&) { ++resets; });
    openPage(SettingsTab::recording);
    find<QPushButton>(QStringLiteral("resetPosition"))->click();
    EXPECT_FALSE(defaults().contains(QStringLiteral("MiniRecorderPanelFrame")));
    EXPECT_EQ(resets, 1);
    NotificationCenter::defaultCenter().removeObservers(&observer);
}

TEST_F(SettingsViewTest, ThePresetOfTheStoredPromptIsHighlightedAndClearShowsWhileThereIsAPrompt) {
    struct Case {
        const char* what;
        std::function<void(TranscriptionPromptSection&, SettingsViewTest&)> act;
        const char* highlighted;
        bool clearShown;
    };
    const Case cases[] = {
        {"fresh", [](auto&, auto&) {}, "Default", true},
        {"Email", [](TranscriptionPromptSection& s, auto&) { s.presetButton(QStringLiteral("Email"))->click(); },
         "Email", true},
        {"one character more",
         [](TranscriptionPromptSection& s, auto&) {
             s.editor()->setFocus();
             s.editor()->moveCursor(QTextCursor::End);
             QTest::keyClicks(s.editor(), QStringLiteral("x"));
         },
         "", true},
        {"Clear", [](TranscriptionPromptSection& s, auto&) { s.clearButton()->click(); }, "Custom", false},
        {"spaces only",
         [](auto&, SettingsViewTest& t) {
             t.defaults().setString(SettingsKeys::transcriptionPrompt, QStringLiteral("  "));
         },
         "", true},
        {"Custom", [](TranscriptionPromptSection& s, auto&) { s.presetButton(QStringLiteral("Custom"))->click(); },
         "Custom", false},
    };
    defaults().registerDefaults(SettingsKeys::registeredDefaults());
    openPage(SettingsTab::recording);
    auto* section = find<TranscriptionPromptSection>(QStringLiteral("transcriptionPrompt"));
    ASSERT_NE(section, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(*section, *this);
        EXPECT_EQ(str(section->highlightedPreset()), c.highlighted);
        EXPECT_EQ(section->clearButton()->isVisible(), c.clearShown);
        EXPECT_EQ(section->editor()->toPlainText(), defaults().string(SettingsKeys::transcriptionPrompt));
    }

    // Typing keeps the cursor where the user is: the stored text comes back only when it differs.
    section->editor()->setPlainText(QStringLiteral("abc"));
    QTextCursor cursor = section->editor()->textCursor();
    cursor.setPosition(1);
    section->editor()->setTextCursor(cursor);
    QTest::keyClicks(section->editor(), QStringLiteral("X"));
    EXPECT_EQ(defaults().string(SettingsKeys::transcriptionPrompt), QStringLiteral("aXbc"));
    EXPECT_EQ(section->editor()->textCursor().position(), 2);
}

// The page's tinted buttons and words keep their tint and still read at 4.5:1, measured on the drawn pixels
// against the card beside them, in both appearances: the red of Remove and Clear softened or not, the
// chosen prompt preset on its accent, and Reset Everything's red words.
TEST_F(SettingsViewTest, TheTintedTextButtonsReadOnTheirCard) {
    struct Case {
        const char* what;
        SettingsTab tab;
        std::function<QWidget*(SettingsViewTest&)> button;  // shown by then
        bool onItsOwnPlate = false;                         // a filled button: measured inside it
    };
    const Case cases[] = {
        {"Add second shortcut", SettingsTab::recording,
         [](SettingsViewTest& t) { return t.trigger()->addSecondButton(); }},
        {"Remove (the second hotkey's)", SettingsTab::recording,
         [](SettingsViewTest& t) {
             t.trigger()->addSecondButton()->click();
             return t.trigger()->removeSecondButton();
         }},
        {"Clear (the prompt's)", SettingsTab::recording,
         [](SettingsViewTest& t) {
             return t.find<TranscriptionPromptSection>(QStringLiteral("transcriptionPrompt"))->clearButton();
         }},
        {"Default (the chosen preset)", SettingsTab::recording,
         [](SettingsViewTest& t) {
             return t.find<TranscriptionPromptSection>(QStringLiteral("transcriptionPrompt"))
                 ->presetButton(QStringLiteral("Default"));
         },
         true},
        {"Reset Everything", SettingsTab::advanced,
         [](SettingsViewTest& t) { return t.find<QWidget>(QStringLiteral("resetEverything")); }},
    };
    defaults().registerDefaults(SettingsKeys::registeredDefaults());
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        for (const Case& c : cases) {
            SettingsView& page = openPage(c.tab);
            QWidget* button = c.button(*this);
            ASSERT_NE(button, nullptr) << c.what;
            ASSERT_TRUE(button->isVisible()) << c.what;
            page.scrollArea()->ensureWidgetVisible(button);
            QCoreApplication::processEvents();
            const QImage shot = page.grab().toImage();
            const QRect area(button->mapTo(&page, QPoint(0, 0)), button->size());
            ASSERT_TRUE(page.rect().contains(area)) << c.what << " is on the page";
            const double contrast = c.onItsOwnPlate
                                        ? strongestContrast(shot, imagePixels(shot, area.adjusted(3, 3, -3, -3)))
                                        : strongestContrastOnSurroundings(shot, imagePixels(shot, area));
            EXPECT_GE(contrast, 4.5) << c.what << " in " << look;
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// Remove belongs to the second key: it sits just after the key's picker, or after its recorder while that
// shows, on the same line, and it is drawn in the red of the page's other red words (Clear), not a paler one.
TEST_F(SettingsViewTest, RemoveSitsBesideTheSecondKeyInTheRedOfClear) {
    defaults().registerDefaults(SettingsKeys::registeredDefaults());
    openPage(SettingsTab::recording);
    RecordingTriggerSection* section = trigger();
    hotkeys().setSelectedHotkey2(HotkeyOption::rightShift);
    QCoreApplication::processEvents();
    QWidget* remove = section->removeSecondButton();
    ASSERT_TRUE(remove->isVisible());
    const auto besideOf = [&](QWidget* field) {
        const QRect left(field->mapTo(section, QPoint(0, 0)), field->size());
        const QRect right(remove->mapTo(section, QPoint(0, 0)), remove->size());
        EXPECT_GT(right.left(), left.right());
        EXPECT_LE(right.left() - left.right(), 2 * field->fontMetrics().height()) << "the gap to what it removes";
        EXPECT_LE(std::abs(right.center().y() - left.center().y()), 2) << "on the same line";
    };
    besideOf(section->secondaryPicker());
    hotkeys().setSelectedHotkey2(HotkeyOption::custom);
    QCoreApplication::processEvents();
    ASSERT_TRUE(section->secondaryRecorder()->isVisible());
    besideOf(section->secondaryRecorder());

    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        SettingsView& page = openPage(SettingsTab::recording);
        const auto contrastOf = [&](QWidget* button) {
            page.scrollArea()->ensureWidgetVisible(button);
            QCoreApplication::processEvents();
            const QImage shot = page.grab().toImage();
            return strongestContrastOnSurroundings(
                shot, imagePixels(shot, QRect(button->mapTo(&page, QPoint(0, 0)), button->size())));
        };
        const double removeContrast = contrastOf(trigger()->removeSecondButton());
        const double clearContrast =
            contrastOf(find<TranscriptionPromptSection>(QStringLiteral("transcriptionPrompt"))->clearButton());
        EXPECT_GE(removeContrast, 4.5) << look;
        EXPECT_GE(removeContrast, clearContrast - 0.3) << look << ": not paler than Clear";
    }
    Appearance::apply(QStringLiteral("light"));
}

// Where text is typed, the user finds the field: the prompt editor's edge stands out at 3:1 from its card.
TEST_F(SettingsViewTest, ThePromptEditorShowsItsEdge) {
    defaults().registerDefaults(SettingsKeys::registeredDefaults());
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        SettingsView& page = openPage(SettingsTab::recording);
        QWidget* editor = find<QPlainTextEdit>(QStringLiteral("promptEditor"));
        QWidget* frame = editor->parentWidget();
        page.scrollArea()->ensureWidgetVisible(frame);
        QCoreApplication::processEvents();
        const QImage shot = page.grab().toImage();
        const QRect area(frame->mapTo(&page, QPoint(0, 0)), frame->size());
        // A band across the frame's left edge: the card outside it, the edge, the field's plate inside.
        const QRect band(area.left() - 4, area.center().y() - 2, 8, 4);
        const QColor card = shot.pixelColor(imagePixels(shot, QRect(band.topLeft(), QSize(1, 1))).topLeft());
        EXPECT_GE(strongestContrastOn(shot, imagePixels(shot, band), card), 3.0) << look;
    }
    Appearance::apply(QStringLiteral("light"));
}

TEST_F(SettingsViewTest, AppProfilesShowTheEmptyCardUntilAnApplicationIsSeen) {
    openPage(SettingsTab::recording);
    auto* section = find<AppProfilesSection>(QStringLiteral("appProfiles"));
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->showsEmptyCard());
    m_workspace.frontmost =
        FakeApplicationWorkspace::app(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"));
    m_profiles->captureCurrentApp();
    EXPECT_FALSE(section->showsEmptyCard());
}

TEST_F(SettingsViewTest, OpenAtLoginShowsTheAutostartEntryAsItIsOnDisk) {
    LoginItem& item = m_env->loginItem();
    openPage(SettingsTab::advanced);
    QCheckBox* openAtLogin = toggle(QStringLiteral("openAtLogin"));
    ASSERT_NE(openAtLogin, nullptr);
    EXPECT_FALSE(openAtLogin->isChecked());

    openAtLogin->click();
    EXPECT_TRUE(QFile::exists(item.entryPath()));
    EXPECT_TRUE(openAtLogin->isChecked());
    openAtLogin->click();
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_FALSE(openAtLogin->isChecked());

    // The tray's switch turned it on meanwhile: shown when the page comes back.
    ASSERT_TRUE(item.setEnabled(true));
    openPage(SettingsTab::advanced);
    EXPECT_TRUE(toggle(QStringLiteral("openAtLogin"))->isChecked());
    ASSERT_TRUE(item.setEnabled(false));

    // An entry that cannot be written (its place taken by a folder) does not look written, and a note
    // says why.
    QDir().mkpath(item.entryPath());
    openPage(SettingsTab::advanced);
    openAtLogin = toggle(QStringLiteral("openAtLogin"));
    openAtLogin->click();
    EXPECT_FALSE(openAtLogin->isChecked());
    const std::optional<QString> note = NotificationManager::shared().currentTitle();
    ASSERT_TRUE(note.has_value());
    EXPECT_TRUE(note->startsWith(QStringLiteral("Quelvox could not be set to open at login."))) << note->toStdString();
    EXPECT_TRUE(note->contains(item.entryPath())) << note->toStdString();
    EXPECT_EQ(NotificationManager::shared().currentType(), NotificationType::warning);
    QDir(item.entryPath()).removeRecursively();
}

TEST_F(SettingsViewTest, ResetStatisticsAsksFirstAndResetsOnlyTheStatistics) {
    using Keys = CumulativeStats::Keys;
    FakeClock& clock = m_env->clock();
    CumulativeStats stats(defaults(), clock);
    // Two days in a row: a streak of 2, a best session of 1234 words, a milestone celebrated.
    clock.setWallNow(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
    stats.record(1234, 60.0);
    clock.setWallNow(QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC));
    stats.record(10, 5.0);
    defaults().setInteger(Keys::lastCelebratedMilestone, 1);
    defaults().setInteger(SettingsKeys::transcriptionRetentionDays, 30);
    defaults().setString(QStringLiteral("soundTheme"), QStringLiteral("Claps"));
    // The settings file without the statistics.
    const auto others = [this] {
        QFile file(defaults().filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
        for (const QString& key : document.keys()) {
            if (key.startsWith(QLatin1String("CumulativeStats."))) {
                document.remove(key);
            }
        }
        return document;
    };
    const QJsonObject before = others();
    const QDateTime resetAt(QDate(2026, 4, 10), QTime(9, 30), Qt::UTC);
    clock.setWallNow(resetAt);

    openPage(SettingsTab::advanced);
    auto* reset = find<QPushButton>(QStringLiteral("resetStatistics"));
    ASSERT_NE(reset, nullptr);
    reset->click();
    ConfirmationSheet* alert = openAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Reset Statistics"));
    EXPECT_EQ(alert->message(),
              QStringLiteral("This will reset all cumulative statistics (time saved, total words, etc.) to zero. Your "
                             "transcription history will not be affected."));
    ASSERT_TRUE(answerAlert(QStringLiteral("Cancel")));
    EXPECT_EQ(m_statisticsResets, 0);
    EXPECT_EQ(defaults().integer(Keys::totalWords), 1244);

    reset->click();
    ASSERT_TRUE(answerAlert(QStringLiteral("Reset")));
    EXPECT_EQ(m_statisticsResets, 1);
    // What the click stores: the totals zeroed, the tracking restarted now and marked as filled (so no
    // later launch refills it from the history); streaks, best session and milestone kept.
    const struct {
        const QString& key;
        QVariant stored;
    } expected[] = {
        {Keys::totalTranscriptions, qint64{0}},
        {Keys::totalWords, qint64{0}},
        {Keys::totalRecordingTime, 0.0},
        {Keys::longestSession, 0.0},
        {Keys::trackingStartDate, static_cast<double>(resetAt.toSecsSinceEpoch())},
        {Keys::bootstrapped, true},
        {Keys::currentStreak, qint64{2}},
        {Keys::bestStreak, qint64{2}},
        {Keys::bestSessionWords, qint64{1234}},
        {Keys::lastCelebratedMilestone, qint64{1}},
        {Keys::lastActiveDay, QStringLiteral("2026-03-02")},
    };
    for (const auto& row : expected) {
        EXPECT_EQ(defaults().object(row.key).toString(), row.stored.toString()) << row.key.toStdString();
    }
    EXPECT_EQ(stats.daysTracked(), 1);
    EXPECT_EQ(others(), before) << "nothing but the statistics changed";
    EXPECT_EQ(m_relauncher.calls, 0);
}

// A new tab's content fades in over a moment while the page is seen and the desktop wants animations, and
// is drawn as it is once in; hidden, or with the desktop's animations off, it is there at once.
TEST_F(SettingsViewTest, ANewTabFadesInOnlyWhileSeenWithTheDesktopsAnimations) {
    FakeOnboardingProbes desktop;
    desktop.animations = true;
    ViewEnvironment animated = m_env->view();
    animated.onboardingProbes = &desktop;
    SettingsView& page = openPage(SettingsTab::soundAndMic, animated);
    const auto effect = [&] {
        return qobject_cast<QGraphicsOpacityEffect*>(m_page->scrollArea()->widget()->graphicsEffect());
    };
    EXPECT_EQ(effect(), nullptr) << "the first tab is there as the page opens";

    page.showTab(SettingsTab::recording);
    ASSERT_NE(effect(), nullptr);
    EXPECT_EQ(effect()->opacity(), 0.0);
    m_env->clock().advanceSeconds(SettingsView::kTabFadeSeconds / 2);
    ASSERT_NE(effect(), nullptr);
    EXPECT_GT(effect()->opacity(), 0.0);
    EXPECT_LT(effect()->opacity(), 1.0);
    m_env->clock().advanceSeconds(SettingsView::kTabFadeSeconds);
    EXPECT_EQ(effect(), nullptr) << "in place, it is drawn as it is";
    EXPECT_EQ(page.tabFade(), 1.0);
    EXPECT_FALSE(page.isFadingIn());

    page.showTab(SettingsTab::advanced);
    page.hide();
    EXPECT_FALSE(page.isFadingIn()) << "nothing fades unseen";
    EXPECT_EQ(effect(), nullptr);
    page.show();

    desktop.animations = false;
    SettingsView& still = openPage(SettingsTab::soundAndMic, animated);
    still.showTab(SettingsTab::recording);
    EXPECT_EQ(effect(), nullptr);
    EXPECT_FALSE(still.isFadingIn());
}

// The four Extra Shortcuts blocks: each titled, each recorder storing its shortcut under its own name;
// the desktop holds the key under that name at once, and letting it go runs that block's action.
TEST_F(SettingsViewTest, EachExtraShortcutIsRecordedUnderItsOwnNameAndWorksAtOnce) {
    GlobalShortcuts& shortcuts = hotkeys().shortcuts();
    openPage(SettingsTab::advanced);
    auto* section = find<KeyboardShortcutsSection>(QStringLiteral("keyboardShortcuts"));
    ASSERT_NE(section, nullptr);
    // The titles top to bottom, each right above its own recorder.
    const QStringList titles = {QStringLiteral("Paste Last Transcription"), QStringLiteral("Retry Last Transcription"),
                                QStringLiteral("Open History Window"), QStringLiteral("Add Selection to Dictionary")};
    const QStringList names = {QStringLiteral("pasteLastTranscription"), QStringLiteral("retryLastTranscription"),
                               QStringLiteral("openHistoryWindow"), QStringLiteral("addToDictionary")};
    const auto top = [section](QWidget* widget) { return widget->mapTo(section, QPoint(0, 0)).y(); };
    int above = -1;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(titles[i].toStdString());
        TextLabel* title = nullptr;
        for (TextLabel* label : section->findChildren<TextLabel*>()) {
            if (label->text() == titles[i]) {
                title = label;
            }
        }
        ASSERT_NE(title, nullptr);
        ShortcutRecorder* recorder = section->recorder(names[i]);
        ASSERT_NE(recorder, nullptr);
        EXPECT_GT(top(title), above);
        EXPECT_GT(top(recorder), top(title));
        above = top(recorder);
    }

    QStringList navigated;
    NotificationCenter::defaultCenter().addObserver(
        AppNotifications::navigateToDestination, section,
        [&](const Notification& note) { navigated << note.object.toString(); });
    struct Block {
        const char* name;
        Qt::Key key;
        std::function<void()> didItsAction;
    };
    const Block blocks[] = {
        {"pasteLastTranscription", Qt::Key_P, [] {}},
        {"retryLastTranscription", Qt::Key_R, [] {}},
        {"openHistoryWindow", Qt::Key_H, [&] { EXPECT_EQ(navigated, QStringList{QStringLiteral("history")}); }},
        {"addToDictionary", Qt::Key_D,
         [&] { EXPECT_EQ(m_env->notes().currentTitle(), QStringLiteral("No text selected")); }},
    };
    for (const Block& block : blocks) {
        const QString name = QString::fromLatin1(block.name);
        SCOPED_TRACE(block.name);
        ShortcutRecorder* recorder = section->recorder(name);
        ASSERT_NE(recorder, nullptr);
        EXPECT_FALSE(shortcuts.shortcut(name)) << "empty on a fresh installation";
        const QKeyCombination combination(Qt::ControlModifier | Qt::AltModifier, block.key);
        recorder->startRecording();
        // The combination as the field reads it from the keyboard.
        auto* field = qobject_cast<QKeySequenceEdit*>(recorder->field());
        ASSERT_NE(field, nullptr);
        field->setKeySequence(QKeySequence(combination));
        QCoreApplication::processEvents();
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_EQ(shortcuts.shortcut(name), QKeySequence(combination));
        const auto grabbed = m_env->globalInput().grabIdOf(combination);
        ASSERT_TRUE(grabbed);
        EXPECT_EQ(m_env->globalInput().grabNames[*grabbed], name);
        ASSERT_TRUE(m_env->globalInput().shortcut(combination, true, 1.0));
        ASSERT_TRUE(m_env->globalInput().shortcut(combination, false, 1.1));
        QCoreApplication::processEvents();
        block.didItsAction();
    }
    // Each block kept its own: none wrote over another's.
    for (const Block& block : blocks) {
        EXPECT_EQ(shortcuts.shortcut(QString::fromLatin1(block.name)),
                  QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, block.key)))
            << block.name;
    }
    // Cleared, the desktop lets the key go.
    section->recorder(QStringLiteral("openHistoryWindow"))->clearButton()->click();
    EXPECT_FALSE(shortcuts.shortcut(QStringLiteral("openHistoryWindow")));
    EXPECT_FALSE(m_env->globalInput().grabIdOf(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_H)));
    NotificationCenter::defaultCenter().removeObservers(section);
}

// "Check for Updates..." in the Advanced tab asks the updater for a check, and is greyed out while the
// updater is busy with another.
TEST_F(SettingsViewTest, CheckForUpdatesAsksForACheckAndWaitsWhileTheUpdaterIsBusy) {
    openPage(SettingsTab::advanced);
    auto* button = find<CheckForUpdatesView>(QStringLiteral("checkForUpdates"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Check for Updates..."));
    ASSERT_TRUE(button->isEnabled());
    click(button);
    EXPECT_EQ(m_updateFramework.interactiveChecks, 1);
    m_updateFramework.setBusy(true);
    EXPECT_FALSE(button->isEnabled());
    m_updateFramework.setBusy(false);
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(SettingsViewTest, ReRunBringsBackTheSetupGuide) {
    defaults().setBool(SettingsKeys::hasCompletedOnboarding, true);
    MainWindow window(m_env->view());
    window.show();
    QCoreApplication::processEvents();
    ASSERT_NE(window.contentView(), nullptr);
    window.contentView()->navigateTo(QStringLiteral("settings"));
    auto* page = dynamic_cast<SettingsView*>(window.contentView()->currentPage());
    ASSERT_NE(page, nullptr);
    page->showTab(SettingsTab::advanced);
    auto* rerun = page->findChild<QPushButton*>(QStringLiteral("rerunSetupGuide"));
    ASSERT_NE(rerun, nullptr);
    rerun->click();
    EXPECT_FALSE(defaults().boolValue(SettingsKeys::hasCompletedOnboarding, true));
    EXPECT_NE(window.onboardingView(), nullptr);
}

// The About tab scrolls with the page: all of it down to the last acknowledgement can be brought into
// view, however short the window, and nothing inside it scrolls on its own.
TEST_F(SettingsViewTest, TheWholeAboutPaneScrollsIntoViewWithThePage) {
    SettingsView& page = openPage(SettingsTab::about);
    page.resize(760, 420);
    QCoreApplication::processEvents();
    auto* about = find<AboutView>(QStringLiteral("about"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->findChildren<QScrollArea*>().isEmpty());
    auto* scroll = find<QScrollArea>(QStringLiteral("settingsScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();

    // The pane's lowest line, whichever credit it is in this copy.
    QWidget* last = nullptr;
    for (TextLabel* label : about->findChildren<TextLabel*>()) {
        if (label->isVisibleTo(about) &&
            (last == nullptr || label->mapTo(about, QPoint(0, label->height())).y() >
                                    last->mapTo(about, QPoint(0, last->height())).y())) {
            last = label;
        }
    }
    ASSERT_NE(last, nullptr);
    const QRect shown(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
        << "the last row lies at " << shown.y() << ".." << shown.bottom() << " of a viewport "
        << scroll->viewport()->height() << " high";
    EXPECT_GT(last->height(), 0);
}

// The cards end where the search field and the tabs end, on a page that scrolls and on one that does not:
// the scroll bar takes its room from the page's margin, so the edge does not jump between tabs.
TEST_F(SettingsViewTest, TheCardsEndWhereTheSearchFieldEndsWhetherThePageScrollsOrNot) {
    const struct {
        const char* name;
        SettingsTab tab;
        int height;
        const char* query;
        bool scrolls;
    } cases[] = {
        {"a long tab", SettingsTab::recording, 700, "", true},
        {"a short tab in a tall window", SettingsTab::about, 1600, "", false},
        {"the same tab in a short one", SettingsTab::about, 420, "", true},
        {"search results", SettingsTab::recording, 700, "mic", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsView& page = openPage(c.tab);
        page.setSearchText(QString::fromUtf8(c.query));
        page.resize(760, c.height);
        QCoreApplication::processEvents();
        ASSERT_EQ(page.scrollArea()->verticalScrollBar()->isVisible(), c.scrolls);
        QWidget* content = find<QWidget>(QStringLiteral("settingsContent"));
        ASSERT_NE(content, nullptr);
        QWidget* shown = content->layout()->itemAt(0)->widget();
        ASSERT_NE(shown, nullptr);
        const int searchRight = page.searchField()->mapTo(&page, QPoint(page.searchField()->width(), 0)).x();
        EXPECT_EQ(shown->mapTo(&page, QPoint(shown->width(), 0)).x(), searchRight);
    }
}

}  // namespace
