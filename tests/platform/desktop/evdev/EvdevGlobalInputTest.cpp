#include "platform/desktop/evdev/EvdevGlobalInput.h"
#include "platform/desktop/evdev/KeyboardDeviceMonitor.h"
#include "platform/desktop/evdev/KeyboardDevices.h"
#include "support/Eventually.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/input.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <tuple>
#include <vector>

// Global keys read from keyboard devices. There are no device nodes here, so each keyboard is a named
// pipe fed the kernel's input_event records, and a monitor the test drives says when keyboards come
// and go.

namespace {

using namespace std::chrono_literals;

// One keyboard: the pipe the reader opens, and the test's end that feeds it.
class PipeKeyboard {
public:
    PipeKeyboard(const QTemporaryDir& dir, const char* name) : path(dir.filePath(QString::fromLatin1(name))) {
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        // Read and write: opening never waits for the reader, and the reader sees no end until closed.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    }
    ~PipeKeyboard() { unplug(); }

    void key(std::uint16_t code, std::int32_t value) {
        timeval now{};
        ::gettimeofday(&now, nullptr);
        const input_event events[] = {{now, EV_KEY, code, value}, {now, EV_SYN, SYN_REPORT, 0}};
        ASSERT_EQ(::write(m_fd, events, sizeof(events)), static_cast<ssize_t>(sizeof(events)));
    }
    void press(std::uint16_t code) { key(code, 1); }
    void release(std::uint16_t code) { key(code, 0); }
    // Half a record, as a read may catch it.
    void halfRecord(std::uint16_t code) {
        timeval now{};
        ::gettimeofday(&now, nullptr);
        const input_event event{now, EV_KEY, code, 1};
        ASSERT_EQ(::write(m_fd, &event, sizeof(event) / 2), static_cast<ssize_t>(sizeof(event) / 2));
        m_rest.assign(reinterpret_cast<const char*>(&event) + sizeof(event) / 2,
                      reinterpret_cast<const char*>(&event) + sizeof(event));
    }
    void restOfRecord() { ASSERT_EQ(::write(m_fd, m_rest.data(), m_rest.size()), static_cast<ssize_t>(m_rest.size())); }
    void unplug() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    QString path;

private:
    int m_fd = -1;
    std::vector<char> m_rest;
};

using KeyReport = std::tuple<GlobalKey, bool>;
using GrabReport = std::tuple<int, bool>;

class EvdevGlobalInputTest : public ::testing::Test {
protected:
    void start() {
        EvdevGlobalInput::Options options;
        options.folder = dir.path();
        options.isKeyboard = [](int) { return true; };
        auto owned = std::make_unique<KeyboardDeviceMonitor>();
        monitor = owned.get();
        options.monitor = std::move(owned);
        QString reason;
        input = EvdevGlobalInput::start(std::move(options), &reason);
        ASSERT_TRUE(input) << reason.toStdString();
        QObject::connect(input.get(), &GlobalInput::keyChanged,
                         [this](GlobalKey key, bool active, double) { keys.emplace_back(key, active); });
        QObject::connect(input.get(), &GlobalInput::grabbedKeyChanged,
                         [this](int grabId, bool pressed, double) { grabs.emplace_back(grabId, pressed); });
        QObject::connect(input.get(), &GlobalInput::routeFailed, [this] { ++failures; });
        QObject::connect(input.get(), &GlobalInput::routeReady, [this] { ++readies; });
    }

    // Lets the reader take in everything written so far: Escape pressed and released after it is
    // reported last. The marker itself is taken out of the reports again.
    void settle(PipeKeyboard& keyboard) {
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
    int failures = 0;
    int readies = 0;
};

TEST_F(EvdevGlobalInputTest, WatchedKeysReportAsModifierFlagsDoAndNothingElseIsSeen) {
    PipeKeyboard keyboard(dir, "event0");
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
    eventually([] { return false; }, 50ms);
    keyboard.restOfRecord();
    keyboard.release(KEY_RIGHTALT);
    ASSERT_NO_FATAL_FAILURE(settle(keyboard));

    const std::vector<KeyReport> expected{
        {GlobalKey::rightControl, true},  {GlobalKey::leftControl, true},  {GlobalKey::leftControl, false},
        {GlobalKey::rightControl, false}, {GlobalKey::rightAlt, true},     {GlobalKey::rightAlt, false},
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(EvdevGlobalInputTest, AShortcutMatchesItsKeyWithExactlyItsModifiersAndComesUpWithItsKey) {
    qputenv("XKB_DEFAULT_LAYOUT", "us");
    PipeKeyboard keyboard(dir, "event0");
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
    auto first = std::make_unique<PipeKeyboard>(dir, "event0");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(input->deviceCount(), 1U);

    PipeKeyboard plugged(dir, "event1");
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

    PipeKeyboard again(dir, "event2");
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
