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

    // The user's next press comes after the paste's keys: the monitor counts the moments just after
    // them as ours too.
    ASSERT_TRUE(eventually([] { return !SyntheticInput::isSending(); }));
    runEventsFor(100ms);
    EXPECT_EQ(controller.toggles, 0);

    // Events arrive in order: had the paste's Ctrl acted, this press would be the second toggle.
    xtest.press(GetParam().keysym);
    EXPECT_TRUE(eventually([&] { return controller.toggles >= 1; }));
    EXPECT_FALSE(eventually([&] { return controller.toggles > 1; }, 400ms));
    EXPECT_EQ(controller.toggles, 1);
    xtest.release(GetParam().keysym);
}

INSTANTIATE_TEST_SUITE_P(ControlKeys, RecordingKeyPasteX11KeyTest,
                         ::testing::Values(RecordingKey{"leftControl", XK_Control_L},
                                           RecordingKey{"rightControl", XK_Control_R}),
                         [](const auto& key) { return std::string(key.param.rawValue); });

}  // namespace
