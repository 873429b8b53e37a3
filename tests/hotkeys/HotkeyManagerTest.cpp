#include "FakeRecordingController.h"
#include "core/AppNotifications.h"
#include "core/NotificationManager.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/SessionLockWatch.h"
#include "platform/desktop/ShortcutNames.h"
#include "platform/desktop/Workspace.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/FakeGlobalInput.h"
#include "support/FakeLogind.h"
#include "support/LogCapture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The trigger rules with a fake clock, a recording controller and global input the test drives: when
// the recording key, the custom shortcuts, the middle button and Escape toggle or cancel a dictation,
// what the settings store, and what the extra shortcuts do.

namespace {

using namespace std::chrono_literals;

const QKeyCombination kAltSlash(Qt::AltModifier, Qt::Key_Slash);
const QKeyCombination kCtrlShiftK(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K);

class HotkeyManagerTest : public ::testing::Test {
protected:
    HotkeyManager::Services services() {
        return HotkeyManager::Services{
            .clock = clock,
            .defaults = defaults,
            .notifications = center,
            .notes = notes,
            .shortcuts = shortcuts,
            .input = input,
            .sessionLock = sessionLock,
            .workspace = workspace,
            .pasteLastTranscription = [this] { ++pastes; },
            .retryLastTranscription = [this] { ++retries; },
            .showMainWindow =
                [this] {
                    ++windowShows;
                    return true;
                },
            .readSelection = [this](std::chrono::milliseconds timeout) -> QCoro::Task<std::optional<QString>> {
                selectionTimeout = timeout;
                co_return selection;
            },
        };
    }

    // The manager as the application creates it, with its triggers live.
    void start() {
        manager = std::make_unique<HotkeyManager>(controller, services());
        clock.advance(HotkeyManager::kSetupDelay);
        lastEventTime.reset();
    }

    // The key's report at `time` (seconds), the clock brought on to that moment first: what is due in
    // between (a held key's confirmation) runs as it would. Times that go back move no clock.
    void key(GlobalKey which, bool active, double time) {
        passTo(time);
        input.key(which, active, time);
    }
    // Another key or a button goes down at `time`, the clock brought there as for key().
    void otherPress(double time) {
        passTo(time);
        input.otherPress(time);
    }
    void passTo(double time) {
        if (lastEventTime && time > *lastEventTime) {
            clock.advanceSeconds(time - *lastEventTime);
        }
        lastEventTime = std::max(time, lastEventTime.value_or(time));
    }
    // Time passes with no key moving.
    void rest() { clock.advanceSeconds(1.0); }
    void setShortcut(const QString& name, QKeyCombination combination) {
        shortcuts.setShortcut(name, QKeySequence(combination));
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    FakeClock clock;
    NotificationCenter center;
    NotificationManager notes{clock};
    FakeGlobalInput input;
    GlobalShortcuts shortcuts{defaults, &input};
    FakeRecordingController controller;
    Workspace* workspace = nullptr;
    SessionLockWatch* sessionLock = nullptr;
    std::unique_ptr<HotkeyManager> manager;
    int pastes = 0;
    int retries = 0;
    int windowShows = 0;
    std::optional<QString> selection;
    std::chrono::milliseconds selectionTimeout{0};
    std::optional<double> lastEventTime;
};

// --- Settings.

TEST_F(HotkeyManagerTest, AFreshInstallationRecordsWithRightControlAndStoresNothingAtCreation) {
    start();
    EXPECT_EQ(manager->selectedHotkey1(), HotkeyOption::rightControl);
    EXPECT_EQ(manager->selectedHotkey2(), HotkeyOption::none);
    EXPECT_FALSE(manager->isMiddleClickToggleEnabled());
    EXPECT_EQ(manager->middleClickActivationDelay(), 100);
    for (const char* key :
         {"selectedHotkey1", "selectedHotkey2", "isMiddleClickToggleEnabled", "middleClickActivationDelay"}) {
        EXPECT_FALSE(defaults.contains(QString::fromLatin1(key))) << key;
    }
    EXPECT_FALSE(input.buttonsWatched);
}

TEST_F(HotkeyManagerTest, StoredChoicesReadBackAndFnOrUnknownValuesReadAsTheDefault) {
    struct Case {
        const char* stored1;
        const char* stored2;
        HotkeyOption first;
        HotkeyOption second;
    };
    const Case cases[] = {
        {"fn", nullptr, HotkeyOption::rightControl, HotkeyOption::none},
        {"globe", "bogus", HotkeyOption::rightControl, HotkeyOption::none},
        {"leftOption", "custom", HotkeyOption::leftOption, HotkeyOption::custom},
        {"none", "rightOptionRightShift", HotkeyOption::none, HotkeyOption::rightOptionRightShift},
    };
    for (const Case& c : cases) {
        defaults.setString(QStringLiteral("selectedHotkey1"), QString::fromLatin1(c.stored1));
        if (c.stored2) {
            defaults.setString(QStringLiteral("selectedHotkey2"), QString::fromLatin1(c.stored2));
        } else {
            defaults.remove(QStringLiteral("selectedHotkey2"));
        }
        HotkeyManager reader(controller, services());
        EXPECT_EQ(reader.selectedHotkey1(), c.first) << c.stored1;
        EXPECT_EQ(reader.selectedHotkey2(), c.second) << c.stored1;
    }
}

TEST_F(HotkeyManagerTest, AWriteNeverLeavesBothChoicesAtNone) {
    start();
    manager->setSelectedHotkey1(HotkeyOption::none);
    EXPECT_EQ(manager->selectedHotkey1(), HotkeyOption::rightControl);
    EXPECT_EQ(defaults.string(QStringLiteral("selectedHotkey1")), QStringLiteral("rightControl"));

    // Values read at creation are not held to the rule; the next write is.
    defaults.setString(QStringLiteral("selectedHotkey1"), QStringLiteral("none"));
    defaults.setString(QStringLiteral("selectedHotkey2"), QStringLiteral("leftControl"));
    start();
    manager->setSelectedHotkey2(HotkeyOption::none);
    EXPECT_EQ(manager->selectedHotkey2(), HotkeyOption::rightControl);
    EXPECT_EQ(defaults.string(QStringLiteral("selectedHotkey2")), QStringLiteral("rightControl"));
}

TEST_F(HotkeyManagerTest, SettingTheSecondChoiceToNoneClearsItsRecordedShortcutOnly) {
    start();
    setShortcut(ShortcutNames::toggleMiniRecorder2, kCtrlShiftK);
    manager->setSelectedHotkey2(HotkeyOption::rightShift);
    EXPECT_TRUE(shortcuts.shortcut(ShortcutNames::toggleMiniRecorder2));
    manager->setSelectedHotkey2(HotkeyOption::none);
    EXPECT_FALSE(shortcuts.shortcut(ShortcutNames::toggleMiniRecorder2));
    EXPECT_EQ(defaults.string(QStringLiteral("selectedHotkey2")), QStringLiteral("none"));
}

TEST_F(HotkeyManagerTest, AWriteOfTheSameValueStillStoresAndRebuilds) {
    start();
    key(GlobalKey::rightControl, true, 1.0);
    rest();
    ASSERT_EQ(controller.toggles, 1);
    manager->setSelectedHotkey1(HotkeyOption::rightControl);
    EXPECT_EQ(defaults.string(QStringLiteral("selectedHotkey1")), QStringLiteral("rightControl"));
    // The rebuild let go of the held key: its release is no longer a release.
    key(GlobalKey::rightControl, false, 3.0);
    EXPECT_EQ(controller.toggles, 1);

    manager->setMiddleClickActivationDelay(250);
    EXPECT_EQ(defaults.integer(QStringLiteral("middleClickActivationDelay")), 250);
    manager->setMiddleClickToggleEnabled(false);
    EXPECT_TRUE(defaults.contains(QStringLiteral("isMiddleClickToggleEnabled")));
}

TEST_F(HotkeyManagerTest, NoTriggerIsLiveBeforeTheSetupDelay) {
    manager = std::make_unique<HotkeyManager>(controller, services());
    input.key(GlobalKey::rightControl, true, 1.0);
    input.key(GlobalKey::rightControl, false, 2.0);
    EXPECT_EQ(controller.quietStarts, 0);
    EXPECT_EQ(controller.toggles, 0);
    clock.advance(HotkeyManager::kSetupDelay);
    input.key(GlobalKey::rightControl, true, 3.0);
    EXPECT_EQ(controller.quietStarts, 1);
    rest();
    EXPECT_EQ(controller.toggles, 1);
}

// --- The recording key.

struct KeyEvent {
    GlobalKey key;
    bool active;
    double time;
};

struct KeyCase {
    const char* name;
    HotkeyOption first;
    HotkeyOption second;
    bool quickTap;
    bool recorderShowingBefore;
    std::vector<KeyEvent> events;
    int toggles;
    bool showingAfter;
};

constexpr auto RC = GlobalKey::rightControl;
constexpr auto LC = GlobalKey::leftControl;
constexpr auto RA = GlobalKey::rightAlt;
constexpr auto RS = GlobalKey::rightShift;

TEST_F(HotkeyManagerTest, TheRecordingKeyHoldsTapsAndGoesHandsFree) {
    const KeyCase cases[] = {
        {"a hold records until the release",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         true,
         false,
         {{RC, true, 1.0}, {RC, false, 2.0}},
         2,
         false},
        {"a quick tap goes hands-free and the next press stops",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         true,
         false,
         {{RC, true, 1.0}, {RC, false, 1.3}, {RC, true, 5.0}},
         2,
         false},
        {"after a hands-free stop the next press starts anew",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         true,
         false,
         {{RC, true, 1.0}, {RC, false, 1.3}, {RC, true, 5.0}, {RC, false, 5.1}, {RC, true, 8.0}},
         3,
         true},
        {"a quick tap stops at once with the setting off",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         false,
         false,
         {{RC, true, 1.0}, {RC, false, 1.3}},
         2,
         false},
        {"a tap let go before it was confirmed still goes hands-free",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         true,
         false,
         {{RC, true, 1.0}, {RC, false, 1.1}},
         1,
         true},
        {"such a tap with the setting off records nothing at all",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         false,
         false,
         {{RC, true, 1.0}, {RC, false, 1.1}},
         0,
         false},
        {"exactly half a second is a hold",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         true,
         false,
         {{RC, true, 1.0}, {RC, false, 1.5}},
         2,
         false},
        {"Left Control is not Right Control",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         true,
         false,
         {{LC, true, 1.0}, {LC, false, 2.0}},
         0,
         false},
        {"a press while the recorder shows does not start; its long release stops",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         true,
         true,
         {{RC, true, 1.0}, {RC, false, 2.0}},
         1,
         false},
        {"a short press while the recorder shows leaves it hands-free",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         true,
         true,
         {{RC, true, 1.0}, {RC, false, 1.2}},
         0,
         true},
        {"an older release than the last event is stale",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         true,
         false,
         {{RC, true, 5.0}, {RC, false, 4.0}},
         1,
         true},
        {"the combination needs both keys and either release ends it",
         HotkeyOption::rightOptionRightShift,
         HotkeyOption::none,
         true,
         false,
         {{RA, true, 1.0}, {RS, true, 1.1}, {RA, false, 2.0}, {RS, false, 2.1}},
         2,
         false},
        {"Right Alt alone is not the combination",
         HotkeyOption::rightOptionRightShift,
         HotkeyOption::none,
         true,
         false,
         {{RA, true, 1.0}, {RA, false, 2.0}},
         0,
         false},
        {"beside the combination, Right Shift never acts as the other choice",
         HotkeyOption::rightOptionRightShift,
         HotkeyOption::rightShift,
         true,
         false,
         {{RS, true, 1.0}, {RS, false, 2.0}},
         0,
         false},
        {"two choices held at once share one held state",
         HotkeyOption::rightControl,
         HotkeyOption::rightShift,
         true,
         false,
         {{RC, true, 1.0}, {RS, true, 1.2}, {RS, false, 2.0}, {RC, false, 2.5}},
         2,
         false},
        {"Escape is no recording key",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         true,
         false,
         {{GlobalKey::escape, true, 1.0}, {GlobalKey::escape, false, 2.0}},
         0,
         false},
    };
    for (const KeyCase& c : cases) {
        defaults.setString(QStringLiteral("selectedHotkey1"), HotkeyOptions::rawValue(c.first));
        defaults.setString(QStringLiteral("selectedHotkey2"), HotkeyOptions::rawValue(c.second));
        defaults.setBool(QStringLiteral("QuickTapStartsHandsFree"), c.quickTap);
        controller = FakeRecordingController();
        controller.visible = c.recorderShowingBefore;
        controller.state = c.recorderShowingBefore ? RecordingState::recording : RecordingState::idle;
        start();
        for (const KeyEvent& event : c.events) {
            key(event.key, event.active, event.time);
        }
        rest();
        EXPECT_EQ(controller.toggles, c.toggles) << c.name;
        EXPECT_EQ(controller.visible, c.showingAfter) << c.name;
    }
}

// The recording key together with another key or a button is the user's own shortcut. Before the key was
// confirmed its press has shown nothing, and the quiet start is dropped without a trace; after, what the
// press started is cancelled. Either way neither its release nor anything later acts on it.
TEST_F(HotkeyManagerTest, AChordIsNeitherATapNorAHoldAndLeavesNothingOfWhatItsPressStarted) {
    struct Step {
        std::optional<GlobalKey> key;  // none: another key or a button went down
        bool active;
        double time;
    };
    const auto other = [](double time) { return Step{std::nullopt, true, time}; };
    enum class Later { startsQuietly, togglesAtOnce, doesNothing };
    struct ChordCase {
        const char* name;
        std::vector<Step> steps;
        int toggles;
        int cancels;
        int discards;
        // What a press long after does: starts afresh, ends a hands-free dictation, or nothing (the
        // recorder still shows, the fake's cancel leaving it up).
        Later laterPress;
    };
    const ChordCase cases[] = {
        {"Ctrl+C", {{RC, true, 1.0}, other(1.1), {RC, false, 1.2}}, 0, 0, 1, Later::startsQuietly},
        {"Ctrl+V 80 ms after the press",
         {{RC, true, 1.0}, other(1.08), {RC, false, 1.9}},
         0,
         0,
         1,
         Later::startsQuietly},
        {"Ctrl+Shift+T with the right Shift",
         {{RC, true, 1.0}, {RS, true, 1.05}, other(1.1), {RS, false, 1.15}, {RC, false, 1.2}},
         0,
         0,
         1,
         Later::startsQuietly},
        {"Ctrl+click", {{RC, true, 1.0}, other(1.2), other(1.4), {RC, false, 1.5}}, 0, 0, 1, Later::startsQuietly},
        {"a chord after the confirmation",
         {{RC, true, 1.0}, other(1.3), {RC, false, 1.9}},
         1,
         1,
         0,
         Later::doesNothing},
        {"a chord after the hold threshold",
         {{RC, true, 1.0}, other(1.8), {RC, false, 2.5}},
         1,
         1,
         0,
         Later::doesNothing},
        {"a real hold", {{RC, true, 1.0}, {RC, false, 2.0}}, 2, 0, 0, Later::startsQuietly},
        {"a quick tap", {{RC, true, 1.0}, {RC, false, 1.2}}, 1, 0, 0, Later::togglesAtOnce},
        {"both Control keys are one Control",
         {{RC, true, 1.0}, {LC, true, 1.1}, {LC, false, 1.2}, {RC, false, 2.0}},
         2,
         0,
         0,
         Later::startsQuietly},
        {"a key pressed before the recording key",
         {other(0.9), {RC, true, 1.0}, {RC, false, 2.0}},
         2,
         0,
         0,
         Later::startsQuietly},
        {"keys typed while hands-free",
         {{RC, true, 1.0}, {RC, false, 1.2}, other(3.0), other(4.0)},
         1,
         0,
         0,
         Later::togglesAtOnce},
        // The press ended a hands-free dictation, which is being recognised: what was said is kept.
        {"a chord on the press that ends hands-free",
         {{RC, true, 1.0}, {RC, false, 1.2}, {RC, true, 5.0}, other(5.1), {RC, false, 5.2}},
         2,
         0,
         0,
         Later::startsQuietly},
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(c.name);
        controller = FakeRecordingController();
        // A cancel that leaves the recorder showing tells whether hands-free was armed: a press then toggles.
        controller.cancelHides = false;
        start();
        for (const Step& step : c.steps) {
            if (step.key) {
                key(*step.key, step.active, step.time);
            } else {
                otherPress(step.time);
            }
        }
        rest();
        FakeClock::flushQueuedWork();
        EXPECT_EQ(controller.toggles, c.toggles);
        EXPECT_EQ(controller.cancels, c.cancels);
        EXPECT_EQ(controller.discards, c.discards);
        const int quietStarts = controller.quietStarts;
        key(RC, true, 20.0);
        EXPECT_EQ(controller.toggles, c.toggles + (c.laterPress == Later::togglesAtOnce ? 1 : 0));
        EXPECT_EQ(controller.quietStarts, quietStarts + (c.laterPress == Later::startsQuietly ? 1 : 0));
        key(RC, false, 21.0);
    }
}

// A modifier key is the user's own Control as well: its press records quietly, and the dictation shows
// only once the key has been held alone for the confirmation time. Escape before then drops it as a chord
// does. A route that sees only the recording key (a desktop's shortcut, a command) cannot tell a chord,
// so there the press starts the dictation at once.
TEST_F(HotkeyManagerTest, AModifierKeyShowsNothingUntilItHasBeenHeldAlone) {
    start();
    key(RC, true, 1.0);
    EXPECT_EQ(controller.quietStarts, 1);
    EXPECT_TRUE(controller.quiet);
    clock.advance(HotkeyManager::kChordConfirmation - 1ms);
    EXPECT_EQ(controller.toggles, 0);
    EXPECT_FALSE(controller.visible);
    clock.advance(1ms);
    EXPECT_EQ(controller.toggles, 1);
    EXPECT_TRUE(controller.visible);
    key(RC, false, 3.0);
    EXPECT_EQ(controller.toggles, 2);

    key(RC, true, 5.0);
    key(GlobalKey::escape, true, 5.1);
    FakeClock::flushQueuedWork();
    rest();
    EXPECT_EQ(controller.discards, 1);
    EXPECT_EQ(controller.toggles, 2);
    key(RC, false, 7.0);
    EXPECT_EQ(controller.toggles, 2) << "the release of a dropped press stops nothing";

    input.handleCommand(DictationCommand::press, 10.0);
    EXPECT_EQ(controller.toggles, 3);
    EXPECT_EQ(controller.quietStarts, 2);
    input.handleCommand(DictationCommand::release, 11.0);
    EXPECT_EQ(controller.toggles, 4);
}

// A dictation can end before its key is let go: refused (no model, no microphone), failed, or cut short
// by itself (a full disk). The release then finds nothing to stop and starts nothing either, and a
// hands-free dictation that ended so leaves the next press to start a new one the usual way.
TEST_F(HotkeyManagerTest, AReleaseFindsNothingToStopOnceTheDictationEndedByItself) {
    const auto endByItself = [this] {
        controller.visible = false;
        controller.state = RecordingState::idle;
    };
    start();
    key(RC, true, 1.0);
    rest();
    ASSERT_EQ(controller.toggles, 1);
    endByItself();
    key(RC, false, 3.0);
    EXPECT_EQ(controller.toggles, 1);
    EXPECT_FALSE(controller.visible);

    key(RC, true, 5.0);
    key(RC, false, 5.2);  // a tap: hands-free
    ASSERT_EQ(controller.toggles, 2);
    endByItself();
    key(RC, true, 8.0);
    EXPECT_EQ(controller.toggles, 2) << "no toggle at once";
    EXPECT_EQ(controller.quietStarts, 3);
    rest();
    EXPECT_EQ(controller.toggles, 3);
}

TEST_F(HotkeyManagerTest, AChordWithAnotherChoiceOrTheCombinationKeepsToItsOwnKeys) {
    struct Case {
        const char* name;
        HotkeyOption first;
        HotkeyOption second;
        std::vector<KeyEvent> events;
        int cancels;
    };
    const Case cases[] = {
        // Each second key comes after the first was confirmed, so that a chord shows as a cancel.
        {"the second choice held with the first is no chord",
         HotkeyOption::rightControl,
         HotkeyOption::rightShift,
         {{RC, true, 1.0}, {RS, true, 1.5}},
         0},
        {"Right Shift with Right Control alone is a chord",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         {{RC, true, 1.0}, {RS, true, 1.5}},
         1},
        {"the combination's two keys are no chord",
         HotkeyOption::rightOptionRightShift,
         HotkeyOption::none,
         {{RA, true, 1.0}, {RS, true, 1.1}},
         0},
        {"a third key beside the combination is",
         HotkeyOption::rightOptionRightShift,
         HotkeyOption::none,
         {{RA, true, 1.0}, {RS, true, 1.1}, {LC, true, 1.5}},
         1},
        {"Escape cancels once, as Escape",
         HotkeyOption::rightControl,
         HotkeyOption::none,
         {{RC, true, 1.0}, {GlobalKey::escape, true, 1.5}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setString(QStringLiteral("selectedHotkey1"), HotkeyOptions::rawValue(c.first));
        defaults.setString(QStringLiteral("selectedHotkey2"), HotkeyOptions::rawValue(c.second));
        controller = FakeRecordingController();
        start();
        for (const KeyEvent& event : c.events) {
            key(event.key, event.active, event.time);
        }
        rest();
        FakeClock::flushQueuedWork();
        EXPECT_EQ(controller.toggles, 1);
        EXPECT_EQ(controller.cancels, c.cancels);
    }
}

TEST_F(HotkeyManagerTest, AStaleReportOfAnotherStateIsLoggedAndOneOfTheSameStateIsNot) {
    start();
    LogCapture log("com.quelvox.app.HotkeyManager");
    key(RC, true, 5.0);
    key(RC, false, 4.0);
    key(RC, true, 3.0);
    rest();
    EXPECT_EQ(controller.toggles, 1);
    const QStringList stale = log.messages().filter(QStringLiteral("Dropped stale"));
    ASSERT_EQ(stale.size(), 1) << log.everything().toStdString();
    EXPECT_EQ(stale[0], QStringLiteral("Dropped stale hotkey release, 1.000s older than the last event"));
    EXPECT_TRUE(log.contains(QStringLiteral("Hotkey press at 5.000")));
}

TEST_F(HotkeyManagerTest, WhileTheControllerIsBusyPressesAndReleasesDoNotToggle) {
    for (const RecordingState state : {RecordingState::transcribing, RecordingState::busy}) {
        controller = FakeRecordingController();
        controller.visible = true;
        controller.state = state;
        start();
        key(RC, true, 1.0);
        key(RC, false, 2.0);
        EXPECT_EQ(controller.toggles, 0) << recordingStateName(state).toStdString();
        // Once the controller is free again the key works as before.
        controller.state = RecordingState::recording;
        key(RC, true, 3.0);
        key(RC, false, 4.0);
        EXPECT_EQ(controller.toggles, 1);
    }
}

// --- Escape.

TEST_F(HotkeyManagerTest, EscapeCancelsAndEndsHandsFreeOfTheRecordingKey) {
    start();
    key(RC, true, 1.0);
    key(RC, false, 1.2);  // hands-free
    ASSERT_EQ(controller.toggles, 1);
    // A cancel that leaves the recorder showing tells whether hands-free was left: a press then starts
    // nothing.
    controller.cancelHides = false;
    key(GlobalKey::escape, true, 2.0);
    key(GlobalKey::escape, false, 2.1);
    FakeClock::flushQueuedWork();
    EXPECT_EQ(controller.cancels, 1);
    key(RC, true, 3.0);
    EXPECT_EQ(controller.toggles, 1);
}

TEST_F(HotkeyManagerTest, EscapeAsksForACancelWhateverTheChoices) {
    defaults.setString(QStringLiteral("selectedHotkey1"), QStringLiteral("custom"));
    start();
    key(GlobalKey::escape, true, 1.0);
    EXPECT_EQ(controller.cancels, 1);
    EXPECT_EQ(controller.toggles, 0);
}

// --- Custom shortcuts.

class CustomShortcutTest : public HotkeyManagerTest {
protected:
    void SetUp() override {
        defaults.setString(QStringLiteral("selectedHotkey1"), QStringLiteral("custom"));
        setShortcut(ShortcutNames::toggleMiniRecorder, kAltSlash);
        start();
        ASSERT_TRUE(input.grabIdOf(kAltSlash));
    }

    // At the fake clock's time, which the event times follow.
    void shortcut(bool pressed, QKeyCombination combination = kAltSlash) {
        input.shortcut(combination, pressed, std::chrono::duration<double>(clock.monotonicNow()).count());
    }
};

TEST_F(CustomShortcutTest, AQuickTapGoesHandsFreeAndATapWithinTheCooldownIsIgnoredWithItsRelease) {
    shortcut(true);
    EXPECT_EQ(controller.toggles, 1);
    clock.advanceSeconds(0.2);
    shortcut(false);
    EXPECT_EQ(controller.toggles, 1) << "hands-free";
    clock.advanceSeconds(0.2);  // 0.4 s after the first press
    shortcut(true);
    clock.advanceSeconds(0.1);
    shortcut(false);
    EXPECT_EQ(controller.toggles, 1);
    clock.advanceSeconds(0.5);  // 1 s after the first press
    shortcut(true);
    EXPECT_EQ(controller.toggles, 2);
    EXPECT_FALSE(controller.visible);
}

TEST_F(CustomShortcutTest, AHeldShortcutReportedTwiceActsOnce) {
    shortcut(true);
    clock.advanceSeconds(0.7);
    shortcut(true);
    clock.advanceSeconds(0.3);
    shortcut(false);
    shortcut(false);
    EXPECT_EQ(controller.toggles, 2);
    EXPECT_FALSE(controller.visible);
}

TEST_F(CustomShortcutTest, AClockSetBackDoesNotHoldTheShortcutOff) {
    shortcut(true);
    clock.advanceSeconds(1.0);
    shortcut(false);
    ASSERT_EQ(controller.toggles, 2);
    clock.setWallNow(clock.wallNow().addSecs(-3600));
    clock.advanceSeconds(1.0);
    shortcut(true);
    EXPECT_EQ(controller.toggles, 3);
}

TEST_F(CustomShortcutTest, AReleaseAfterTheDictationEndedByItselfDoesNothing) {
    shortcut(true);
    ASSERT_EQ(controller.toggles, 1);
    controller.visible = false;
    controller.state = RecordingState::idle;
    clock.advanceSeconds(1.0);
    shortcut(false);
    EXPECT_EQ(controller.toggles, 1);
    EXPECT_FALSE(controller.visible);
}

TEST_F(CustomShortcutTest, BothCustomChoicesShareOneHeldState) {
    setShortcut(ShortcutNames::toggleMiniRecorder2, kCtrlShiftK);
    manager->setSelectedHotkey2(HotkeyOption::custom);
    shortcut(true);
    clock.advanceSeconds(0.6);
    shortcut(true, kCtrlShiftK);  // ignored: a shortcut is held
    clock.advanceSeconds(0.3);
    shortcut(false, kCtrlShiftK);  // ends the held one
    clock.advanceSeconds(0.1);
    shortcut(false);  // nothing held any more
    EXPECT_EQ(controller.toggles, 2);
    EXPECT_FALSE(controller.visible);
}

TEST_F(CustomShortcutTest, AnotherChoiceLeavesTheRecordedShortcutStoredButInert) {
    manager->setSelectedHotkey1(HotkeyOption::rightControl);
    EXPECT_FALSE(input.grabIdOf(kAltSlash)) << "released for the other applications";
    EXPECT_TRUE(shortcuts.shortcut(ShortcutNames::toggleMiniRecorder));
}

TEST_F(CustomShortcutTest, TheRecorderControlAndOurMenuReleaseTheShortcutsUntilBothAreDone) {
    shortcuts.setRecorderActive(true);
    EXPECT_FALSE(input.grabIdOf(kAltSlash));
    EXPECT_EQ(shortcuts.registration(ShortcutNames::toggleMiniRecorder), GlobalShortcuts::Registration::suspended);
    manager->setMenuOpen(true);
    shortcuts.setRecorderActive(false);
    EXPECT_FALSE(input.grabIdOf(kAltSlash)) << "the menu is still open";
    manager->setMenuOpen(false);
    EXPECT_TRUE(input.grabIdOf(kAltSlash));
    shortcut(true);
    EXPECT_EQ(controller.toggles, 1);
}

// --- Middle button.

TEST_F(HotkeyManagerTest, AMiddleButtonHoldTogglesOnceWhenItLastsTheDelay) {
    struct Case {
        const char* name;
        std::optional<int> storedDelay;
        int button;
        bool overOwnWindow;
        int holdMs;
        int toggles;
    };
    const Case cases[] = {
        {"shorter than the delay", 300, 2, false, 200, 0},
        {"longer than the delay", 300, 2, false, 400, 1},
        {"a side button", 300, 8, false, 400, 0},
        {"over our own window", 300, 2, true, 400, 0},
        {"a negative delay counts as none", -50, 2, false, 1, 1},
        {"unset: a paste's click is too short", std::nullopt, 2, false, 50, 0},
        {"unset: a held click", std::nullopt, 2, false, 150, 1},
    };
    for (const Case& c : cases) {
        if (c.storedDelay) {
            defaults.setInteger(QStringLiteral("middleClickActivationDelay"), *c.storedDelay);
        } else {
            defaults.remove(QStringLiteral("middleClickActivationDelay"));
        }
        defaults.setBool(QStringLiteral("isMiddleClickToggleEnabled"), true);
        controller = FakeRecordingController();
        start();
        ASSERT_TRUE(input.buttonsWatched);
        input.button(c.button, true, c.overOwnWindow);
        clock.advance(std::chrono::milliseconds(c.holdMs));
        input.button(c.button, false);
        clock.advanceSeconds(1.0);
        EXPECT_EQ(controller.toggles, c.toggles) << c.name;
    }
}

TEST_F(HotkeyManagerTest, TheMiddleButtonStopsARecordingStartedByTheKeyAndIsIgnoredWhenOff) {
    defaults.setInteger(QStringLiteral("middleClickActivationDelay"), 0);
    start();
    EXPECT_FALSE(input.buttonsWatched);
    input.button(2, true);
    clock.advanceSeconds(1.0);
    EXPECT_EQ(controller.toggles, 0);

    manager->setMiddleClickToggleEnabled(true);
    key(RC, true, 1.0);
    key(RC, false, 1.2);  // hands-free
    input.button(2, true);
    clock.advanceSeconds(0.01);
    EXPECT_EQ(controller.toggles, 2);
    EXPECT_FALSE(controller.visible);
}

// --- Extra shortcuts.

TEST_F(HotkeyManagerTest, TheExtraShortcutsActWhenReleased) {
    start();
    setShortcut("pasteLastTranscription", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_V));
    setShortcut("retryLastTranscription", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_R));
    setShortcut("openHistoryWindow", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_H));
    std::optional<QString> destination;
    center.addObserver(AppNotifications::navigateToDestination, nullptr,
                       [&](const Notification& n) { destination = AppNotifications::destination(n); });

    for (const Qt::Key letter : {Qt::Key_V, Qt::Key_R, Qt::Key_H}) {
        ASSERT_TRUE(input.shortcut(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, letter), true, 1.0));
    }
    EXPECT_EQ(pastes + retries, 0);
    EXPECT_FALSE(destination);
    for (const Qt::Key letter : {Qt::Key_V, Qt::Key_R, Qt::Key_H}) {
        input.shortcut(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, letter), false, 1.1);
    }
    EXPECT_EQ(pastes, 1);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(destination, QStringLiteral("history"));
    EXPECT_EQ(windowShows, 0) << "the history page comes up without raising the window";
    EXPECT_EQ(controller.toggles, 0);
}

TEST_F(HotkeyManagerTest, AddToDictionaryOpensTheSheetWithTheTrimmedSelectionOrSaysNothingIsSelected) {
    const QKeyCombination combination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D);
    setShortcut("addToDictionary", combination);
    start();
    std::vector<QString> sheets;
    center.addObserver(AppNotifications::showDictionarySheet, nullptr, [&](const Notification& n) {
        sheets.push_back(AppNotifications::dictionarySheetText(n).value_or(QStringLiteral("<not text>")));
    });

    struct Case {
        std::optional<QString> selection;
        std::optional<QString> sheet;
    };
    const Case cases[] = {
        {QStringLiteral("  Kubernetes\n\t"), QStringLiteral("Kubernetes")},
        {QStringLiteral("two words"), QStringLiteral("two words")},
        {QStringLiteral(" \n "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        sheets.clear();
        windowShows = 0;
        notes.dismiss();
        selection = c.selection;
        input.shortcut(combination, true, 1.0);
        input.shortcut(combination, false, 1.1);
        EXPECT_EQ(selectionTimeout, 200ms);
        if (!c.sheet) {
            EXPECT_EQ(notes.currentTitle(), QStringLiteral("No text selected"));
            EXPECT_EQ(notes.currentType(), NotificationType::warning);
            EXPECT_EQ(windowShows, 0);
            clock.advanceSeconds(1.9);
            EXPECT_TRUE(notes.isVisible());
            clock.advanceSeconds(0.2);
            EXPECT_FALSE(notes.isVisible()) << "shown for 2 s";
            EXPECT_TRUE(sheets.empty());
            continue;
        }
        EXPECT_EQ(windowShows, 1);
        clock.advance(99ms);
        EXPECT_TRUE(sheets.empty()) << "the window comes forward first";
        clock.advance(1ms);
        EXPECT_EQ(sheets, std::vector<QString>{*c.sheet});
        EXPECT_FALSE(notes.isVisible());
    }
}

TEST_F(HotkeyManagerTest, NoTriggerActsWhileTheSessionIsLocked) {
    FakeLogind logind;
    ASSERT_TRUE(logind.registered());
    SessionLockWatch watch(QDBusConnection::sessionBus());
    ASSERT_TRUE(eventually([&] { return watch.isWatching(); }));
    sessionLock = &watch;
    setShortcut("openHistoryWindow", kCtrlShiftK);
    defaults.setBool(QStringLiteral("isMiddleClickToggleEnabled"), true);
    defaults.setInteger(QStringLiteral("middleClickActivationDelay"), 0);
    start();
    int histories = 0;
    center.addObserver(AppNotifications::navigateToDestination, nullptr, [&](const Notification&) { ++histories; });

    key(RC, true, 1.0);  // held when the screen locks
    rest();
    ASSERT_EQ(controller.toggles, 1);
    logind.setLocked(true);
    ASSERT_TRUE(eventually([&] { return watch.isLocked(); }));
    key(RC, false, 2.0);
    key(RC, true, 3.0);
    key(GlobalKey::escape, true, 3.1);
    input.button(2, true);
    input.shortcut(kCtrlShiftK, true, 3.2);
    input.shortcut(kCtrlShiftK, false, 3.3);
    clock.advanceSeconds(1.0);
    EXPECT_EQ(controller.toggles, 1);
    EXPECT_EQ(controller.cancels, 0);
    EXPECT_EQ(histories, 0);

    logind.setLocked(false);
    ASSERT_TRUE(eventually([&] { return !watch.isLocked(); }));
    // The key held across the lock was let go: a fresh hold stops the dictation that still runs.
    key(RC, false, 4.0);
    key(RC, true, 5.0);
    key(RC, false, 6.0);
    EXPECT_EQ(controller.toggles, 2);
    EXPECT_FALSE(controller.visible);
    manager.reset();
}

TEST_F(HotkeyManagerTest, AWakeFromSleepTakesTheGrabsAgain) {
    Workspace sleeper(QDBusConnection(QStringLiteral("no-bus")));
    workspace = &sleeper;
    setShortcut("openHistoryWindow", kCtrlShiftK);
    start();
    const int before = input.grabCalls;
    Q_EMIT sleeper.didWake();
    EXPECT_GT(input.grabCalls, before);
    EXPECT_TRUE(input.grabIdOf(kCtrlShiftK));
}

}  // namespace
