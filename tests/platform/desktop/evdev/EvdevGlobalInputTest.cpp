#include "platform/desktop/evdev/EvdevGlobalInput.h"
#include "platform/desktop/evdev/KeyboardDeviceMonitor.h"
#include "platform/desktop/evdev/KeyboardDevices.h"
#include "support/Eventually.h"
#include "support/PipeInputDevice.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/input.h>

#include <sys/stat.h>
#include <unistd.h>

#include <tuple>
#include <vector>

// Global keys read from keyboard devices. There are no device nodes here, so each keyboard (or pointer)
// is a named pipe fed the kernel's input_event records, and a monitor the test drives says when devices
// come and go.

namespace {

using namespace std::chrono_literals;

using KeyReport = std::tuple<GlobalKey, bool>;
using GrabReport = std::tuple<int, bool>;

class EvdevGlobalInputTest : public ::testing::Test {
protected:
    void start() {
        EvdevGlobalInput::Options options;
        options.folder = dir.path();
        options.kindOf = PipeInputDevice::kindByName;
        auto owned = std::make_unique<KeyboardDeviceMonitor>();
        monitor = owned.get();
        options.monitor = std::move(owned);
        QString reason;
        input = EvdevGlobalInput::start(std::move(options), &reason);
        ASSERT_TRUE(input) << reason.toStdString();
        QObject::connect(input.get(), &GlobalInput::keyChanged,
                         [this](GlobalKey key, bool active, double) { keys.emplace_back(key, active); });
        QObject::connect(input.get(), &GlobalInput::otherInputPressed, [this](double) { ++others; });
        QObject::connect(input.get(), &GlobalInput::grabbedKeyChanged,
                         [this](int grabId, bool pressed, double) { grabs.emplace_back(grabId, pressed); });
        QObject::connect(input.get(), &GlobalInput::routeFailed, [this] { ++failures; });
        QObject::connect(input.get(), &GlobalInput::routeReady, [this] { ++readies; });
    }

    // Lets the reader take in everything written so far: Escape pressed and released after it is
    // reported last. The marker itself is taken out of the reports again.
    void settle(PipeInputDevice& keyboard) {
        keyboard.press(KEY_ESC);
        keyboard.release(KEY_ESC);
        const KeyReport up(GlobalKey::escape, false);
        ASSERT_TRUE(eventually([&] { return !keys.empty() && keys.back() == up; }));
        keys.resize(keys.size() - 2);
    }

    QTemporaryDir dir;
    KeyboardDeviceMonitor* monitor = nullptr;
    std::unique_ptr<EvdevGlobalInput> input;
    std::vector<KeyReport> keys;
    std::vector<GrabReport> grabs;
    int others = 0;
    int failures = 0;
    int readies = 0;
};

TEST_F(EvdevGlobalInputTest, WatchedKeysReportAsModifierFlagsDoAndNothingElseIsSeen) {
    PipeInputDevice keyboard(dir, "event0");
    ASSERT_NO_FATAL_FAILURE(start());

    keyboard.press(KEY_RIGHTCTRL);
    keyboard.key(KEY_RIGHTCTRL, 2);  // auto-repeat
    keyboard.press(KEY_A);           // typed while held: not ours to see
    keyboard.release(KEY_A);
    keyboard.press(KEY_LEFTCTRL);
    keyboard.release(KEY_RIGHTCTRL);  // Control is still held by the left key
    keyboard.release(KEY_LEFTCTRL);
    // A record split between two reads.
    keyboard.halfRecord(KEY_RIGHTALT);
    runEventsFor(50ms);
    keyboard.restOfRecord();
    keyboard.release(KEY_RIGHTALT);
    ASSERT_NO_FATAL_FAILURE(settle(keyboard));

    const std::vector<KeyReport> expected{
        {GlobalKey::rightControl, true},  {GlobalKey::leftControl, true}, {GlobalKey::leftControl, false},
        {GlobalKey::rightControl, false}, {GlobalKey::rightAlt, true},    {GlobalKey::rightAlt, false},
    };
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(others, 1) << "the A typed with Right Control held makes a chord; which key it was is not said";
}

TEST_F(EvdevGlobalInputTest, OtherPressesAreReportedOnlyWhileARecordingKeyIsHeldAndPointersOnlyReadThen) {
    PipeInputDevice keyboard(dir, "event0");
    PipeInputDevice pointer(dir, "event1-pointer");
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(input->deviceCount(), 1U);
    EXPECT_EQ(input->pointerCount(), 1U);
    const auto pass = [](std::chrono::milliseconds span) { runEventsFor(span); };
    const auto heldKeys = [&](std::size_t count) { return eventually([&] { return keys.size() == count; }); };

    // Nothing held: typing and clicking tell nothing, and the pointer is not even read.
    keyboard.tap(KEY_C);
    keyboard.press(KEY_LEFTSHIFT);  // a modifier that is no recording key holds nothing up either
    keyboard.tap(KEY_T);
    keyboard.release(KEY_LEFTSHIFT);
    pointer.tap(BTN_LEFT);
    pass(50ms);

    keyboard.press(KEY_RIGHTCTRL);
    ASSERT_TRUE(heldKeys(1));
    keyboard.key(KEY_C, 1);
    keyboard.key(KEY_C, 2);  // repeats of the held C say nothing more
    keyboard.key(KEY_C, 0);
    ASSERT_TRUE(eventually([&] { return others == 1; }));
    pointer.tap(BTN_RIGHT);
    ASSERT_TRUE(eventually([&] { return others == 2; })) << "the click, read now that a recording key is held";
    pointer.key(BTN_TOOL_FINGER, 1);  // a finger on a touchpad is no click
    keyboard.release(KEY_RIGHTCTRL);
    ASSERT_TRUE(heldKeys(2));

    // Clicked while nothing is held, read when Right Control goes down again: from before, so no chord.
    pointer.tap(BTN_LEFT);
    pass(50ms);
    keyboard.press(KEY_RIGHTCTRL);
    ASSERT_TRUE(heldKeys(3));
    pass(100ms);              // the pointer is read meanwhile
    keyboard.press(KEY_ESC);  // Escape is reported as itself
    keyboard.release(KEY_ESC);
    keyboard.release(KEY_RIGHTCTRL);
    ASSERT_TRUE(heldKeys(6));
    EXPECT_EQ(others, 2);
}

TEST_F(EvdevGlobalInputTest, AShortcutMatchesItsKeyWithExactlyItsModifiersAndComesUpWithItsKey) {
    qputenv("XKB_DEFAULT_LAYOUT", "us");
    PipeInputDevice keyboard(dir, "event0");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(input->grab(7, QKeyCombination(Qt::AltModifier, Qt::Key_Slash), QStringLiteral("toggleMiniRecorder")),
              GrabOutcome::grabbed);

    keyboard.press(KEY_LEFTALT);
    keyboard.press(KEY_SLASH);
    keyboard.release(KEY_LEFTALT);  // the modifier first: still the shortcut's release that follows
    keyboard.release(KEY_SLASH);
    keyboard.press(KEY_LEFTCTRL);  // an extra modifier: another shortcut
    keyboard.press(KEY_LEFTALT);
    keyboard.press(KEY_SLASH);
    keyboard.release(KEY_SLASH);
    keyboard.release(KEY_LEFTALT);
    keyboard.release(KEY_LEFTCTRL);
    keyboard.press(KEY_SLASH);  // no modifier at all
    keyboard.release(KEY_SLASH);
    ASSERT_NO_FATAL_FAILURE(settle(keyboard));
    EXPECT_EQ(grabs, (std::vector<GrabReport>{{7, true}, {7, false}}));

    input->ungrab(7);
    keyboard.press(KEY_LEFTALT);
    keyboard.press(KEY_SLASH);
    keyboard.release(KEY_SLASH);
    keyboard.release(KEY_LEFTALT);
    ASSERT_NO_FATAL_FAILURE(settle(keyboard));
    EXPECT_EQ(grabs.size(), 2U);
}

TEST_F(EvdevGlobalInputTest, KeyboardsComeAndGoAndALostOneLetsGoOfWhatItHeld) {
    auto first = std::make_unique<PipeInputDevice>(dir, "event0");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(input->deviceCount(), 1U);

    PipeInputDevice plugged(dir, "event1");
    Q_EMIT monitor->deviceAdded(plugged.path);
    ASSERT_EQ(input->deviceCount(), 2U);

    // Held on the first keyboard when it goes: no key may stay down.
    first->press(KEY_RIGHTCTRL);
    ASSERT_TRUE(eventually([&] { return keys.size() == 1; }));
    first->unplug();
    ASSERT_TRUE(eventually([&] { return input->deviceCount() == 1; }));
    EXPECT_EQ(keys, (std::vector<KeyReport>{{GlobalKey::rightControl, true}, {GlobalKey::rightControl, false}}));
    EXPECT_EQ(failures, 0);

    // The other keyboard still counts, and its own keys are let go when it is removed.
    plugged.press(KEY_RIGHTSHIFT);
    ASSERT_TRUE(eventually([&] { return keys.size() == 3; }));
    Q_EMIT monitor->deviceRemoved(plugged.path);
    EXPECT_EQ(keys.back(), KeyReport(GlobalKey::rightShift, false));
    EXPECT_EQ(input->deviceCount(), 0U);
    EXPECT_EQ(failures, 1);

    PipeInputDevice again(dir, "event2");
    Q_EMIT monitor->deviceAdded(again.path);
    EXPECT_EQ(readies, 1);
    again.press(KEY_ESC);
    ASSERT_TRUE(eventually([&] { return keys.back() == KeyReport(GlobalKey::escape, true); }));
}

// The check runs as the user would: root reads every file, so as root it drops to an ordinary user.
int accessAsOrdinaryUser(const QString& folder) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        return 100;
    }
    return static_cast<int>(KeyboardDevices::access(folder));
}

TEST(KeyboardDevicesTest, AccessIsWhatAnOrdinaryUserHas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const auto folder = [&](const char* name, mode_t folderMode, const char* node, mode_t nodeMode) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ::mkdir(QFile::encodeName(path).constData(), 0755);
        if (node != nullptr) {
            const QString nodePath = path + QLatin1Char('/') + QString::fromLatin1(node);
            QFile(nodePath).open(QIODevice::WriteOnly);
            ::chmod(QFile::encodeName(nodePath).constData(), nodeMode);
        }
        ::chmod(QFile::encodeName(path).constData(), folderMode);
        return path;
    };
    struct Case {
        QString folder;
        KeyboardDevices::Access access;
    };
    const Case cases[] = {
        {folder("readable", 0755, "event3", 0644), KeyboardDevices::Access::granted},
        {folder("input-group-only", 0755, "event3", 0600), KeyboardDevices::Access::denied},
        {folder("unlistable", 0311, "event3", 0644), KeyboardDevices::Access::denied},
        {folder("no-events", 0755, "mouse0", 0644), KeyboardDevices::Access::noDevices},
        {dir.filePath(QStringLiteral("missing")), KeyboardDevices::Access::noDevices},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(std::exit(accessAsOrdinaryUser(c.folder)), ::testing::ExitedWithCode(static_cast<int>(c.access)),
                    "")
            << c.folder.toStdString();
    }
}

}  // namespace
