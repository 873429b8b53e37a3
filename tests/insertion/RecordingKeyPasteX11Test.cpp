#include "../hotkeys/FakeRecordingController.h"
#include "LiveDesktop.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/PrimarySelection.h"
#include "platform/desktop/SyntheticInput.h"
#include "platform/desktop/x11/X11GlobalInput.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"
#include "support/XTestInput.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdint>

// With a Control key as the recording key, the paste's own Ctrl+V goes through the same X server the
// key monitor listens to. The real monitor, the real paste into qv-target; the controller is a fake
// that counts what the recording key asked of it.

namespace {

using namespace std::chrono_literals;

class RecordingKeyPasteX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xtest.isOpen());
        xtest.resetKeyboard();
        QString error;
        input = X11GlobalInput::start(&error);
        ASSERT_TRUE(input) << error.toStdString();
        shortcuts = std::make_unique<GlobalShortcuts>(desktop.defaults, input.get());
        ASSERT_TRUE(target.isRunning());
        ASSERT_TRUE(target.focus(QStringLiteral("editor")));
    }
    void TearDown() override {
        manager.reset();
        shortcuts.reset();
        input.reset();
    }

    void start(const QString& recordingKey) {
        desktop.defaults.setString(QStringLiteral("selectedHotkey1"), recordingKey);
        LogCapture log("com.quelvox.app.HotkeyManager");
        manager = std::make_unique<HotkeyManager>(controller, HotkeyManager::Services{
                                                                  .clock = Clock::system(),
                                                                  .defaults = desktop.defaults,
                                                                  .notifications = center,
                                                                  .notes = desktop.notes,
                                                                  .shortcuts = *shortcuts,
                                                                  .input = *input,
                                                                  .sessionLock = nullptr,
                                                                  .workspace = nullptr,
                                                                  .pasteLastTranscription = {},
                                                                  .retryLastTranscription = {},
                                                                  .showMainWindow = [] { return true; },
                                                                  .readSelection = PrimarySelection::readText,
                                                              });
        ASSERT_TRUE(eventually([&] { return log.contains(QStringLiteral("Triggers ready")); }));
    }

    LiveDesktop desktop;
    XTestInput xtest;
    NotificationCenter center;
    QvTarget target;
    FakeRecordingController controller;
    std::unique_ptr<X11GlobalInput> input;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::unique_ptr<HotkeyManager> manager;
};

struct RecordingKey {
    const char* rawValue;
    std::uint32_t keysym;
    friend void PrintTo(const RecordingKey& key, std::ostream* out) { *out << key.rawValue; }
};

class RecordingKeyPasteX11KeyTest : public RecordingKeyPasteX11Test,
                                    public ::testing::WithParamInterface<RecordingKey> {};

// Ctrl+V presses Left Control; either Control key may be the recording key.
TEST_P(RecordingKeyPasteX11KeyTest, ThePastesCtrlStartsNoDictation) {
    start(QString::fromLatin1(GetParam().rawValue));

    // Several lines go through the clipboard and Ctrl+V, not typed keys.
    CursorPaster::pasteAtCursor(QStringLiteral("pasted\nwith Ctrl"), std::nullopt);
    ASSERT_TRUE(eventually([&] { return target.text(QStringLiteral("editor")) == "pasted\nwith Ctrl "; }));

    // The user's next keys come after the paste's: the monitor counts the moments just after them as
    // ours too.
    ASSERT_TRUE(eventually([] { return !SyntheticInput::isSending(); }));
    runEventsFor(100ms);

    // The monitor reports keys in order: once it has reported a later key of the user's, it has dealt
    // with the paste's. A press of the recording key would begin a dictation at once, unshown until
    // it is held alone for a moment.
    bool laterKeySeen = false;
    QObject watching;
    QObject::connect(input.get(), &GlobalInput::keyChanged, &watching, [&](GlobalKey key, bool active, double) {
        laterKeySeen = laterKeySeen || (key == GlobalKey::rightShift && !active);
    });
    xtest.tap(XK_Shift_R);
    ASSERT_TRUE(eventually([&] { return laterKeySeen; })) << "the monitor never reported Right Shift";
    EXPECT_EQ(controller.quietStarts, 0) << "the paste's Ctrl began a dictation";
    EXPECT_EQ(controller.toggles, 0);

    // The recording key still works: held alone, it begins the one dictation.
    xtest.press(GetParam().keysym);
    EXPECT_TRUE(eventually([&] { return controller.toggles >= 1; }));
    EXPECT_EQ(controller.toggles, 1);
    EXPECT_EQ(controller.quietStarts, 1);
    xtest.release(GetParam().keysym);
}

INSTANTIATE_TEST_SUITE_P(ControlKeys, RecordingKeyPasteX11KeyTest,
                         ::testing::Values(RecordingKey{"leftControl", XK_Control_L},
                                           RecordingKey{"rightControl", XK_Control_R}),
                         [](const auto& key) { return std::string(key.param.rawValue); });

}  // namespace
