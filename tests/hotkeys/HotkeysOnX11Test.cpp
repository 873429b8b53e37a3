#include "FakeRecordingController.h"
#include "LiveHotkeyManager.h"
#include "core/AppNotifications.h"
#include "core/NotificationManager.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/PrimarySelection.h"
#include "platform/desktop/ShortcutNames.h"
#include "platform/desktop/SyntheticInput.h"
#include "platform/desktop/x11/X11GlobalInput.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/ProcessWaits.h"
#include "support/XTestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <X11/keysym.h>

#include <gtest/gtest.h>

// Real keys on the test session's X server: the test types through its own XTest connection, as a
// user would, while a focused window of ours records what reaches it. The manager runs on the real
// global input (the monitor thread, its grabs) with the real clock; only the dictation controller is
// a recording fake.

namespace {

using namespace std::chrono_literals;

// A focused window that notes every key that reaches it.
class KeyRecorder : public QWidget {
public:
    KeyRecorder() {
        setWindowTitle(QStringLiteral("key recorder"));
        setGeometry(0, 0, 240, 120);
        setFocusPolicy(Qt::StrongFocus);
    }
    std::vector<int> keys;  // Qt keys of the presses, auto-repeats included
    // The presses of keys that are no modifier, with the modifiers held.
    std::vector<QKeyCombination> combinations;
    // The modifiers held at each button press.
    std::vector<Qt::KeyboardModifiers> clicks;
    int countOf(int key) const { return static_cast<int>(std::count(keys.begin(), keys.end(), key)); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        keys.push_back(event->key());
        const int key = event->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta) {
            combinations.emplace_back(event->modifiers(), static_cast<Qt::Key>(key));
        }
    }
    void mousePressEvent(QMouseEvent* event) override { clicks.push_back(event->modifiers()); }
};

const QKeyCombination kAltSlash(Qt::AltModifier, Qt::Key_Slash);
const QKeyCombination kCtrlAltD(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D);

class HotkeysOnX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on the session's X display";
        ASSERT_TRUE(xtest.isOpen());
        xtest.resetKeyboard();
        QString error;
        input = X11GlobalInput::start(&error);
        ASSERT_TRUE(input) << error.toStdString();
        shortcuts = std::make_unique<GlobalShortcuts>(defaults, input.get());
        window.show();
        ASSERT_TRUE(eventually([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        xtest.focus(window.winId());
        ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == &window; }));
    }

    void TearDown() override {
        manager.reset();
        shortcuts.reset();
        input.reset();
    }

    // The manager with the stored settings, once its triggers are live.
    void start() {
        manager = startLiveHotkeyManager(
            controller, defaults, center, notes, *shortcuts, *input,
            [this] {
                ++windowShows;
                return true;
            },
            PrimarySelection::readText);
    }

    void useCustomShortcut() {
        defaults.setString(QStringLiteral("selectedHotkey1"), QStringLiteral("custom"));
        shortcuts->setShortcut(ShortcutNames::toggleMiniRecorder, QKeySequence(kAltSlash));
        start();
        ASSERT_EQ(shortcuts->registration(ShortcutNames::toggleMiniRecorder),
                  GlobalShortcuts::Registration::registered);
    }

    // Lets the events of `span` arrive while time passes, as it does between a user's key presses.
    static void pass(std::chrono::milliseconds span) {
        runEventsFor(span);
    }
    bool toggled(int times) {
        return eventually([&] { return controller.toggles >= times; });
    }
    // Nothing more happens while `span` passes.
    bool staysAt(int toggles, std::chrono::milliseconds span = 400ms) {
        return !eventually([&] { return controller.toggles > toggles; }, span) && controller.toggles == toggles;
    }
    void tapAltSlash() {
        xtest.press(XK_Alt_L);
        xtest.tap(XK_slash);
        xtest.release(XK_Alt_L);
    }

    XTestInput xtest;
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    NotificationCenter center;
    NotificationManager notes{Clock::system()};
    FakeRecordingController controller;
    KeyRecorder window;
    std::unique_ptr<X11GlobalInput> input;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::unique_ptr<HotkeyManager> manager;
    int windowShows = 0;
};

// --- The recording key.

TEST_F(HotkeysOnX11Test, HoldingRightControlRecordsUntilItIsReleased) {
    start();
    xtest.press(XK_Control_R);
    ASSERT_TRUE(toggled(1));
    pass(800ms);
    EXPECT_EQ(controller.toggles, 1) << "a held key never toggles again";
    xtest.release(XK_Control_R);
    ASSERT_TRUE(toggled(2));
    EXPECT_FALSE(controller.visible);
}

TEST_F(HotkeysOnX11Test, AQuickTapGoesHandsFreeAndTheNextPressStops) {
    start();
    xtest.press(XK_Control_R);
    pass(100ms);
    xtest.release(XK_Control_R);
    ASSERT_TRUE(toggled(1));
    EXPECT_TRUE(staysAt(1)) << "the recording goes on after the tap";
    xtest.press(XK_Control_R);
    ASSERT_TRUE(toggled(2));
    xtest.release(XK_Control_R);
    EXPECT_FALSE(controller.visible);
}

// Right Control is an everyday modifier here: with another key or a button it is the user's shortcut,
// which reaches the focused window as it is, and neither a tap nor a hold of the recording key. Typed at
// once, before the key was confirmed, it leaves nothing; typed later, it cancels what the press began.
TEST_F(HotkeysOnX11Test, ChordsWithRightControlReachTheWindowAndNeitherTapNorHold) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // What a later press does: starts a dictation afresh (quietly, as any press), ends a hands-free one
    // at once, or nothing (the recorder still shows, the fake's cancel leaving it up).
    enum class Later { startsAfresh, togglesAtOnce, doesNothing };
    struct Case {
        const char* name;
        std::function<void(XTestInput&)> whileHeld;  // between the press and the release of Right Control
        int toggles;
        int cancels;
        int discards;
        Later laterPress;
        std::vector<QKeyCombination> keysReached;
        std::vector<Qt::KeyboardModifiers> clicksReached;
    };
    const Case cases[] = {
        {"Ctrl+C at once",
         [](XTestInput& x) { x.tap(XK_c); },
         0,
         0,
         1,
         Later::startsAfresh,
         {QKeyCombination(ctrl, Qt::Key_C)},
         {}},
        {"Ctrl+V held a while",
         [](XTestInput& x) {
             pass(800ms);
             x.tap(XK_v);
             pass(100ms);
         },
         1,
         1,
         0,
         Later::doesNothing,
         {QKeyCombination(ctrl, Qt::Key_V)},
         {}},
        {"Ctrl+Shift+T at once",
         [](XTestInput& x) {
             x.press(XK_Shift_L);
             x.tap(XK_t);
             x.release(XK_Shift_L);
         },
         0,
         0,
         1,
         Later::startsAfresh,
         {QKeyCombination(ctrlShift, Qt::Key_T)},
         {}},
        {"Ctrl+click at once",
         [](XTestInput& x) {
             x.pressButton(1);
             x.releaseButton(1);
         },
         0,
         0,
         1,
         Later::startsAfresh,
         {},
         {ctrl}},
        {"a real hold", [](XTestInput&) { pass(800ms); }, 2, 0, 0, Later::startsAfresh, {}, {}},
        {"a quick tap", [](XTestInput&) { pass(100ms); }, 1, 0, 0, Later::togglesAtOnce, {}, {}},
    };
    xtest.movePointer(100, 50);  // over the window, for the click
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller = FakeRecordingController();
        // A cancel that leaves the recorder showing tells whether hands-free was armed: a press then toggles.
        controller.cancelHides = false;
        window.combinations.clear();
        window.clicks.clear();
        ASSERT_NO_FATAL_FAILURE(start());

        xtest.press(XK_Control_R);
        ASSERT_TRUE(eventually([&] { return controller.quietStarts == 1; }));
        c.whileHeld(xtest);
        xtest.release(XK_Control_R);
        ASSERT_TRUE(eventually([&] {
            return controller.cancels == c.cancels && controller.toggles == c.toggles &&
                   controller.discards == c.discards;
        })) << controller.cancels
            << " cancels, " << controller.toggles << " toggles, " << controller.discards << " discards";
        EXPECT_TRUE(staysAt(c.toggles));
        EXPECT_EQ(controller.cancels, c.cancels);
        ASSERT_TRUE(eventually([&] { return window.combinations.size() >= c.keysReached.size(); }));
        EXPECT_EQ(window.combinations, c.keysReached);
        ASSERT_TRUE(eventually([&] { return window.clicks.size() >= c.clicksReached.size(); }));
        EXPECT_EQ(window.clicks, c.clicksReached);

        xtest.press(XK_Control_R);
        switch (c.laterPress) {
        case Later::startsAfresh:
            EXPECT_TRUE(eventually([&] { return controller.quietStarts == 2; }));
            break;
        case Later::togglesAtOnce:
            EXPECT_TRUE(toggled(c.toggles + 1));
            break;
        case Later::doesNothing:
            EXPECT_TRUE(staysAt(c.toggles));
            EXPECT_EQ(controller.quietStarts, 1);
            break;
        }
        xtest.release(XK_Control_R);
        pass(100ms);
        manager.reset();
    }
}

TEST_F(HotkeysOnX11Test, LeftControlIsNotRightControl) {
    start();
    xtest.tap(XK_Control_L);
    // Events arrive in order: had Left Control acted, this press would be the second toggle.
    xtest.press(XK_Control_R);
    ASSERT_TRUE(toggled(1));
    EXPECT_TRUE(staysAt(1));
    xtest.release(XK_Control_R);
}

TEST_F(HotkeysOnX11Test, RightAltWithRightShiftActsOnlyTogether) {
    defaults.setString(QStringLiteral("selectedHotkey1"), QStringLiteral("rightOptionRightShift"));
    start();
    xtest.press(XK_Alt_R);
    xtest.press(XK_Shift_R);
    ASSERT_TRUE(toggled(1));
    // Had Right Alt alone acted, the pair would have made a second toggle by now.
    EXPECT_TRUE(staysAt(1, 600ms));
    xtest.release(XK_Shift_R);
    ASSERT_TRUE(toggled(2)) << "either key's release ends the hold";
    xtest.release(XK_Alt_R);
    EXPECT_TRUE(staysAt(2));
}

TEST_F(HotkeysOnX11Test, WithBothAltKeysHeldOnlyTheLastReleaseIsARelease) {
    defaults.setString(QStringLiteral("selectedHotkey1"), QStringLiteral("rightOption"));
    start();
    xtest.press(XK_Alt_R);
    ASSERT_TRUE(toggled(1));
    xtest.press(XK_Alt_L);
    pass(600ms);
    xtest.release(XK_Alt_R);
    EXPECT_TRUE(staysAt(1)) << "Alt is still held by the left key";
    xtest.release(XK_Alt_L);
    ASSERT_TRUE(toggled(2));
}

TEST_F(HotkeysOnX11Test, EscapeCancelsAndStillReachesTheFocusedWindow) {
    start();
    xtest.press(XK_Control_R);
    ASSERT_TRUE(toggled(1));
    xtest.tap(XK_Escape);
    ASSERT_TRUE(eventually([&] { return controller.cancels == 1; }));
    ASSERT_TRUE(eventually([&] { return window.countOf(Qt::Key_Escape) == 1; }));
    xtest.release(XK_Control_R);
}

TEST_F(HotkeysOnX11Test, OurOwnSyntheticKeysNeverStartADictation) {
    start();
    {
        SyntheticInput::Sending sending;
        xtest.tap(XK_Control_R);
    }
    // Later than the span of our own keys, the same XTest device counts again.
    pass(100ms);
    xtest.press(XK_Control_R);
    ASSERT_TRUE(toggled(1));
    EXPECT_TRUE(staysAt(1));
    xtest.release(XK_Control_R);
}

// --- Custom shortcuts.

TEST_F(HotkeysOnX11Test, TheCustomShortcutIsSwallowedEvenWhileItRepeats) {
    useCustomShortcut();
    xtest.press(XK_Alt_L);
    xtest.press(XK_slash);
    ASSERT_TRUE(toggled(1));
    pass(900ms);  // long enough for the server's auto-repeat
    EXPECT_EQ(controller.toggles, 1);
    xtest.release(XK_slash);
    xtest.release(XK_Alt_L);
    ASSERT_TRUE(toggled(2));
    // Nothing of it reached the window; a key typed afterwards does.
    xtest.tap(XK_a);
    ASSERT_TRUE(eventually([&] { return window.countOf(Qt::Key_A) == 1; }));
    EXPECT_EQ(window.countOf(Qt::Key_Slash), 0);
}

TEST_F(HotkeysOnX11Test, TheCustomShortcutMatchesWithCapsLockOrNumLockButNotWithSuperAdded) {
    useCustomShortcut();
    struct Case {
        const char* name;
        std::uint32_t lock;  // toggled on for the press; 0 for none
        bool withSuper;
        bool matches;
    };
    const Case cases[] = {
        {"Caps Lock on", XK_Caps_Lock, false, true},
        {"Num Lock on", XK_Num_Lock, false, true},
        {"Super added", 0, true, false},
    };
    for (const Case& c : cases) {
        const int before = controller.toggles;
        const int slashesBefore = window.countOf(Qt::Key_Slash);
        if (c.lock) {
            xtest.tap(c.lock);
        }
        if (c.withSuper) {
            xtest.press(XK_Super_L);
        }
        // Well out of the half-second cooldown of the case before, even when a loaded machine hands
        // that case's events over late.
        pass(1200ms);
        tapAltSlash();
        if (c.withSuper) {
            xtest.release(XK_Super_L);
        }
        if (c.lock) {
            xtest.tap(c.lock);
        }
        if (c.matches) {
            EXPECT_TRUE(toggled(before + 1)) << c.name;
            EXPECT_EQ(window.countOf(Qt::Key_Slash), slashesBefore) << c.name;
        } else {
            EXPECT_TRUE(eventually([&] { return window.countOf(Qt::Key_Slash) == slashesBefore + 1; })) << c.name;
            EXPECT_EQ(controller.toggles, before) << c.name;
        }
    }
}

TEST_F(HotkeysOnX11Test, ASecondTapWithinHalfASecondIsIgnored) {
    useCustomShortcut();
    tapAltSlash();
    ASSERT_TRUE(toggled(1));
    tapAltSlash();  // within the cooldown: neither its press nor its release acts
    EXPECT_TRUE(staysAt(1));
    pass(300ms);
    tapAltSlash();
    ASSERT_TRUE(toggled(2)) << "out of the cooldown the tap stops the hands-free recording";
    EXPECT_FALSE(controller.visible);
}

TEST_F(HotkeysOnX11Test, TheShortcutFollowsItsKeyToWhereANewLayoutPutsIt) {
    useCustomShortcut();
    const int slash = xtest.keyCodeOf(XK_slash);
    const int backslash = xtest.keyCodeOf(XK_backslash);
    struct Restore {
        XTestInput& xtest;
        int first;
        int second;
        ~Restore() { xtest.swapKeyCodes(first, second); }
    };
    LogCapture log("com.quelvox.app.GlobalInput");
    xtest.swapKeyCodes(slash, backslash);
    Restore restore{xtest, slash, backslash};
    ASSERT_TRUE(eventually([&] { return log.contains(QStringLiteral("keyboard layout changed")); }));

    xtest.press(XK_Alt_L);
    xtest.tapKeyCode(slash);  // gives a backslash now: the focused window's
    xtest.tapKeyCode(backslash);
    xtest.release(XK_Alt_L);
    ASSERT_TRUE(toggled(1));
    ASSERT_TRUE(eventually([&] { return window.countOf(Qt::Key_Backslash) == 1; }));
    EXPECT_EQ(window.countOf(Qt::Key_Slash), 0);
}

TEST_F(HotkeysOnX11Test, ACombinationAnotherApplicationHoldsIsReportedInUse) {
    ASSERT_TRUE(xtest.grabAsAnotherApplication(XK_slash, XTestInput::kAltMask));
    defaults.setString(QStringLiteral("selectedHotkey1"), QStringLiteral("custom"));
    shortcuts->setShortcut(ShortcutNames::toggleMiniRecorder, QKeySequence(kAltSlash));
    start();
    EXPECT_EQ(shortcuts->registration(ShortcutNames::toggleMiniRecorder), GlobalShortcuts::Registration::inUse);
    // Still here, and the keys still work.
    xtest.press(XK_Control_R);
    xtest.release(XK_Control_R);
    xtest.ungrabAsAnotherApplication(XK_slash, XTestInput::kAltMask);
    shortcuts->recheckRegistrations();
    EXPECT_EQ(shortcuts->registration(ShortcutNames::toggleMiniRecorder), GlobalShortcuts::Registration::registered);
}

TEST_F(HotkeysOnX11Test, WhileTheShortcutRecorderIsActiveTheKeysPassToIt) {
    useCustomShortcut();
    shortcuts->setRecorderActive(true);
    tapAltSlash();
    ASSERT_TRUE(eventually([&] { return window.countOf(Qt::Key_Slash) == 1; }));
    shortcuts->setRecorderActive(false);
    tapAltSlash();
    ASSERT_TRUE(toggled(1));
    EXPECT_EQ(window.countOf(Qt::Key_Slash), 1);
    EXPECT_EQ(controller.toggles, 1);
}

TEST_F(HotkeysOnX11Test, TeardownFreesTheGrab) {
    useCustomShortcut();
    EXPECT_FALSE(xtest.grabAsAnotherApplication(XK_slash, XTestInput::kAltMask)) << "ours while we live";
    manager.reset();
    shortcuts.reset();
    input.reset();
    EXPECT_TRUE(xtest.grabAsAnotherApplication(XK_slash, XTestInput::kAltMask));
    xtest.ungrabAsAnotherApplication(XK_slash, XTestInput::kAltMask);
}

// --- Middle button.

TEST_F(HotkeysOnX11Test, AMiddleButtonHoldTogglesOnceItLastsTheDelay) {
    defaults.setBool(QStringLiteral("isMiddleClickToggleEnabled"), true);
    // A long delay against short and long holds, so that a loaded machine's late events cannot move
    // a hold to the other side of it.
    defaults.setInteger(QStringLiteral("middleClickActivationDelay"), 800);
    start();
    xtest.movePointer(1000, 600);  // over no window of ours

    xtest.pressButton(2);
    pass(50ms);
    xtest.releaseButton(2);
    EXPECT_TRUE(staysAt(0, 1300ms)) << "released before the delay";

    xtest.pressButton(8);
    pass(1300ms);
    xtest.releaseButton(8);
    EXPECT_EQ(controller.toggles, 0) << "a side button";

    xtest.pressButton(2);
    ASSERT_TRUE(toggled(1));
    pass(200ms);
    xtest.releaseButton(2);
    EXPECT_TRUE(staysAt(1)) << "once per hold";

    xtest.movePointer(100, 50);  // over our own window
    xtest.pressButton(2);
    pass(1300ms);
    xtest.releaseButton(2);
    EXPECT_EQ(controller.toggles, 1);
}

// --- Adding the selection to the dictionary.

class SelectionTest : public HotkeysOnX11Test {
protected:
    void SetUp() override {
        HotkeysOnX11Test::SetUp();
        shortcuts->setShortcut(QStringLiteral("addToDictionary"), QKeySequence(kCtrlAltD));
        center.addObserver(AppNotifications::showDictionarySheet, nullptr, [this](const Notification& n) {
            sheets.push_back(AppNotifications::dictionarySheetText(n).value_or(QString()));
        });
        start();
    }
    void TearDown() override {
        for (QProcess* owner : {&primaryOwner, &clipboardOwner}) {
            killAndWait(*owner);
        }
        HotkeysOnX11Test::TearDown();
    }

    // xclip keeps the selection until another owner takes it or it is killed.
    static void own(QProcess& process, const char* selection, const QByteArray& text) {
        process.start(QStringLiteral("xclip"),
                      {QStringLiteral("-quiet"), QStringLiteral("-selection"), QString::fromLatin1(selection)});
        ASSERT_TRUE(process.waitForStarted());
        process.write(text);
        process.closeWriteChannel();
    }
    static QByteArray read(const char* selection) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-o"), QStringLiteral("-selection"), QString::fromLatin1(selection)});
        expectFinished(xclip);
        return xclip.readAllStandardOutput();
    }
    void pressAddToDictionary() {
        xtest.press(XK_Control_L);
        xtest.press(XK_Alt_L);
        xtest.tap(XK_d);
        xtest.release(XK_Alt_L);
        xtest.release(XK_Control_L);
    }

    QProcess primaryOwner;
    QProcess clipboardOwner;
    std::vector<QString> sheets;
};

TEST_F(SelectionTest, TheSheetGetsTheTrimmedSelectionAndTheClipboardStaysAsItWas) {
    own(clipboardOwner, "clipboard", "the user's clipboard");
    own(primaryOwner, "primary", "  Kubernetes \n");
    ASSERT_TRUE(eventually([] { return read("primary") == "  Kubernetes \n"; }));
    pressAddToDictionary();
    ASSERT_TRUE(eventually([&] { return !sheets.empty(); }));
    EXPECT_EQ(sheets, std::vector<QString>{QStringLiteral("Kubernetes")});
    EXPECT_EQ(windowShows, 1);
    EXPECT_EQ(read("clipboard"), "the user's clipboard");
    EXPECT_EQ(window.countOf(Qt::Key_C), 0) << "no copy was typed into the application";
}

TEST_F(SelectionTest, WithNothingSelectedANoteSaysSo) {
    own(primaryOwner, "primary", "gone soon");
    ASSERT_TRUE(eventually([] { return read("primary") == "gone soon"; }));
    killAndWait(primaryOwner);  // a selection dies with its owner
    pressAddToDictionary();
    ASSERT_TRUE(eventually([&] { return notes.isVisible(); }));
    EXPECT_EQ(notes.currentTitle(), QStringLiteral("No text selected"));
    EXPECT_EQ(notes.currentType(), NotificationType::warning);
    EXPECT_TRUE(sheets.empty());
    EXPECT_EQ(windowShows, 0);
}

}  // namespace
