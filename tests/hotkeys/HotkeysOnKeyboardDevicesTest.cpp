#include "FakeRecordingController.h"
#include "LiveHotkeyManager.h"
#include "core/NotificationManager.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/evdev/EvdevGlobalInput.h"
#include "platform/desktop/evdev/KeyboardDeviceMonitor.h"
#include "support/Eventually.h"
#include "support/PipeInputDevice.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/input.h>

#include <functional>

// The recording key read from the keyboards' own devices, as on a Wayland desktop whose user opted in:
// the manager on the real evdev route and the real clock, the keyboard and the mouse named pipes fed the
// kernel's records with their real times. Only the dictation controller is a recording fake.

namespace {

using namespace std::chrono_literals;

class HotkeysOnKeyboardDevicesTest : public ::testing::Test {
protected:
    void startInput() {
        EvdevGlobalInput::Options options;
        options.folder = dir.path();
        options.kindOf = PipeInputDevice::kindByName;
        options.monitor = std::make_unique<KeyboardDeviceMonitor>();
        QString reason;
        input = EvdevGlobalInput::start(std::move(options), &reason);
        ASSERT_TRUE(input) << reason.toStdString();
        ASSERT_EQ(input->pointerCount(), 1U);
        // Every report the manager is given, counted, to know when it has seen what was written.
        QObject::connect(input.get(), &GlobalInput::keyChanged, [this] { ++reports; });
        QObject::connect(input.get(), &GlobalInput::otherInputPressed, [this] { ++reports; });
    }

    void startManager() { manager = startLiveHotkeyManager(controller, defaults, center, notes, *shortcuts, *input); }

    // Lets time pass between the user's presses, as the records' own times show it.
    static void pass(std::chrono::milliseconds span) {
        runEventsFor(span);
    }
    bool reported(int count) {
        return eventually([&] { return reports >= count; });
    }

    QTemporaryDir dir;
    PipeInputDevice keyboard{dir, "event0"};
    PipeInputDevice mouse{dir, "event1-pointer"};
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    NotificationCenter center;
    NotificationManager notes{Clock::system()};
    FakeRecordingController controller;
    std::unique_ptr<EvdevGlobalInput> input;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::unique_ptr<HotkeyManager> manager;
    int reports = 0;
};

TEST_F(HotkeysOnKeyboardDevicesTest, ChordsWithRightControlAreNeitherTapNorHold) {
    ASSERT_NO_FATAL_FAILURE(startInput());
    shortcuts = std::make_unique<GlobalShortcuts>(defaults, input.get());
    // What a later press does: starts a dictation afresh (quietly, as any press), ends a hands-free one
    // at once, or nothing (the recorder still shows, the fake's cancel leaving it up).
    enum class Later { startsAfresh, togglesAtOnce, doesNothing };
    struct Case {
        const char* name;
        // Between the press and the release of Right Control; answers how many reports it makes.
        std::function<int(PipeInputDevice& keys, PipeInputDevice& pointer)> whileHeld;
        int toggles;
        int cancels;
        int discards;
        Later laterPress;
    };
    // A chord at once comes before the key is confirmed and leaves nothing; one after it cancels.
    const Case cases[] = {
        {"Ctrl+C at once",
         [](PipeInputDevice& keys, PipeInputDevice&) {
             keys.tap(KEY_C);
             return 1;
         },
         0, 0, 1, Later::startsAfresh},
        {"Ctrl+V held a while",
         [](PipeInputDevice& keys, PipeInputDevice&) {
             pass(800ms);
             keys.press(KEY_V);
             keys.key(KEY_V, 2);
             keys.release(KEY_V);
             return 1;
         },
         1, 1, 0, Later::doesNothing},
        {"Ctrl+Shift+T at once",
         [](PipeInputDevice& keys, PipeInputDevice&) {
             keys.press(KEY_LEFTSHIFT);
             keys.tap(KEY_T);
             keys.release(KEY_LEFTSHIFT);
             return 2;
         },
         0, 0, 1, Later::startsAfresh},
        {"Ctrl+click at once",
         [](PipeInputDevice&, PipeInputDevice& pointer) {
             pointer.tap(BTN_LEFT);
             return 1;
         },
         0, 0, 1, Later::startsAfresh},
        {"a real hold",
         [](PipeInputDevice&, PipeInputDevice&) {
             pass(800ms);
             return 0;
         },
         2, 0, 0, Later::startsAfresh},
        {"a quick tap",
         [](PipeInputDevice&, PipeInputDevice&) {
             pass(100ms);
             return 0;
         },
         1, 0, 0, Later::togglesAtOnce},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller = FakeRecordingController();
        // A cancel that leaves the recorder showing tells whether hands-free was armed: a press then toggles.
        controller.cancelHides = false;
        ASSERT_NO_FATAL_FAILURE(startManager());
        reports = 0;

        keyboard.press(KEY_RIGHTCTRL);
        ASSERT_TRUE(reported(1));
        const int made = c.whileHeld(keyboard, mouse);
        ASSERT_TRUE(reported(1 + made));
        keyboard.release(KEY_RIGHTCTRL);
        ASSERT_TRUE(reported(2 + made));
        EXPECT_EQ(controller.toggles, c.toggles);
        EXPECT_EQ(controller.cancels, c.cancels);
        EXPECT_EQ(controller.discards, c.discards);

        pass(50ms);
        const int quietStarts = controller.quietStarts;
        keyboard.press(KEY_RIGHTCTRL);
        ASSERT_TRUE(reported(3 + made));
        EXPECT_EQ(controller.toggles, c.toggles + (c.laterPress == Later::togglesAtOnce ? 1 : 0));
        EXPECT_EQ(controller.quietStarts, quietStarts + (c.laterPress == Later::startsAfresh ? 1 : 0));
        keyboard.release(KEY_RIGHTCTRL);
        ASSERT_TRUE(reported(4 + made));
        manager.reset();
    }
}

}  // namespace
