#include "platform/base/UserDefaults.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/x11/X11GlobalInput.h"
#include "support/Eventually.h"
#include "support/XTestInput.h"
#include "ui/ApplicationFont.h"
#include "ui/common/ShortcutRecorder.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <X11/keysym.h>

#include <gtest/gtest.h>

// The shortcut recorder on the test session's X server, with keys typed through XTest as a user types
// them and the real global grabs: what a capture stores, that a combination already grabbed for an action
// reaches the recorder while it captures, that a cleared shortcut stops its action, and what the control
// says when another program holds the stored combination.

namespace {

using namespace std::chrono_literals;

const QString kHistory = QStringLiteral("openHistoryWindow");
const QString kPaste = QStringLiteral("pasteLastTranscription");

class ShortcutRecorderX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on the session's X display";
        ASSERT_TRUE(xtest.isOpen());
        xtest.resetKeyboard();
        QString error;
        input = X11GlobalInput::start(&error);
        ASSERT_TRUE(input) << error.toStdString();
        shortcuts = std::make_unique<GlobalShortcuts>(defaults, input.get());
        shortcuts->onKeyUp(kHistory, [this](double) { ++historyActions; });
        shortcuts->onKeyUp(kPaste, [this](double) { ++pasteActions; });
        window = std::make_unique<QWidget>();
        window->setGeometry(0, 0, 420, 80);
        recorder = new ShortcutRecorder(*shortcuts, kHistory, QStringLiteral("Shortcut:"), window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(recorder);
        window->show();
        ASSERT_TRUE(eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        xtest.focus(window->winId());
        ASSERT_TRUE(eventually([&] { return QApplication::activeWindow() == window.get(); }));
    }

    void TearDown() override {
        window.reset();
        shortcuts.reset();
        input.reset();
    }

    void press(std::initializer_list<std::uint32_t> modifiers, std::uint32_t key) {
        for (const std::uint32_t modifier : modifiers) {
            xtest.press(modifier);
        }
        xtest.tap(key);
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) {
            xtest.release(*it);
        }
    }
    // Nothing changes while `span` passes.
    static bool stays(const std::function<bool()>& changed, std::chrono::milliseconds span = 400ms) {
        return !eventually(changed, span);
    }
    std::optional<QKeySequence> stored(const QString& name) const { return shortcuts->shortcut(name); }

    XTestInput xtest;
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    std::unique_ptr<X11GlobalInput> input;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::unique_ptr<QWidget> window;
    ShortcutRecorder* recorder = nullptr;
    int historyActions = 0;
    int pasteActions = 0;
};

TEST_F(ShortcutRecorderX11Test, ACapturedCombinationIsStoredAndWorksAtOnce) {
    // The button's face says what a press does, then that keys are awaited, then the shortcut.
    EXPECT_EQ(recorder->faceText(), QStringLiteral("Record Shortcut"));
    recorder->startRecording();
    ASSERT_TRUE(shortcuts->isRecorderActive());
    EXPECT_EQ(recorder->faceText(), QStringLiteral("Press keys\u2026"));
    press({XK_Control_L, XK_Alt_L}, XK_k);
    ASSERT_TRUE(eventually([&] { return !recorder->isRecording(); }));
    EXPECT_EQ(recorder->faceText(), QStringLiteral("Ctrl+Alt+K"));
    ASSERT_TRUE(stored(kHistory));
    EXPECT_EQ(*stored(kHistory), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    EXPECT_EQ(recorder->displayedText(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_FALSE(shortcuts->isRecorderActive());
    ASSERT_TRUE(
        eventually([&] { return shortcuts->registration(kHistory) == GlobalShortcuts::Registration::registered; }));

    press({XK_Control_L, XK_Alt_L}, XK_k);
    EXPECT_TRUE(eventually([&] { return historyActions == 1; }));

    // A bare key would take that key from every program: the capture waits for a real combination; Escape
    // ends it and keeps what was stored.
    recorder->startRecording();
    xtest.tap(XK_q);
    EXPECT_TRUE(stays([&] { return !recorder->isRecording(); }));
    xtest.tap(XK_Escape);
    ASSERT_TRUE(eventually([&] { return !recorder->isRecording(); }));
    EXPECT_EQ(*stored(kHistory), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
}

TEST_F(ShortcutRecorderX11Test, WhileCapturingAGrabbedCombinationReachesTheRecorderNotItsAction) {
    shortcuts->setShortcut(kPaste, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    ASSERT_TRUE(
        eventually([&] { return shortcuts->registration(kPaste) == GlobalShortcuts::Registration::registered; }));
    press({XK_Control_L, XK_Alt_L}, XK_p);
    ASSERT_TRUE(eventually([&] { return pasteActions == 1; })) << "grabbed while nothing captures";

    recorder->startRecording();
    press({XK_Control_L, XK_Alt_L}, XK_p);
    ASSERT_TRUE(eventually([&] { return !recorder->isRecording(); }));
    EXPECT_EQ(stored(kHistory), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    EXPECT_TRUE(stays([&] { return pasteActions > 1; }));
}

TEST_F(ShortcutRecorderX11Test, AClearedShortcutStopsItsActionAtOnce) {
    shortcuts->setShortcut(kHistory, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
    ASSERT_TRUE(
        eventually([&] { return shortcuts->registration(kHistory) == GlobalShortcuts::Registration::registered; }));
    ASSERT_TRUE(recorder->clearButton()->isVisible());
    recorder->clearButton()->click();
    EXPECT_FALSE(stored(kHistory));
    EXPECT_EQ(recorder->displayedText(), QString());
    EXPECT_FALSE(recorder->clearButton()->isVisible());
    press({XK_Control_L, XK_Alt_L}, XK_h);
    EXPECT_TRUE(stays([&] { return historyActions > 0; }));

    // Backspace in a capture clears it too.
    shortcuts->setShortcut(kHistory, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
    recorder->startRecording();
    xtest.tap(XK_BackSpace);
    ASSERT_TRUE(eventually([&] { return !recorder->isRecording(); }));
    EXPECT_FALSE(stored(kHistory));
}

TEST_F(ShortcutRecorderX11Test, ACombinationAnotherProgramHoldsSaysSo) {
    ASSERT_TRUE(xtest.grabAsAnotherApplication(XK_slash, XTestInput::kAltMask));
    shortcuts->setShortcut(kHistory, QKeySequence(Qt::ALT | Qt::Key_Slash));
    EXPECT_TRUE(eventually([&] { return recorder->statusText() == ShortcutRecorder::inUseText; }));
    EXPECT_EQ(shortcuts->registration(kHistory), GlobalShortcuts::Registration::inUse);

    // Once the other program lets go and the shortcut is set again, it is ours and the note goes.
    xtest.ungrabAsAnotherApplication(XK_slash, XTestInput::kAltMask);
    shortcuts->setShortcut(kHistory, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Slash));
    EXPECT_TRUE(eventually([&] { return recorder->statusText().isEmpty(); }));
}

// The field holds "Record Shortcut" and "Press Shortcut" with room at the desktop's font size, and is wider
// for a larger font: a fixed width let the words run into its border.
TEST_F(ShortcutRecorderX11Test, TheFieldGrowsWithTheDesktopsFont) {
    const ApplicationFont restore;
    int previous = 0;
    for (const int pixels : {13, 16, 20}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        ShortcutRecorder sized(*shortcuts, kPaste, QString());
        const QWidget* field = sized.field();
        const QFontMetrics metrics(field->font());
        for (const char* placeholder : {"Record Shortcut", "Press Shortcut"}) {
            EXPECT_GE(field->width(), metrics.horizontalAdvance(QString::fromLatin1(placeholder)) + 2 * pixels)
                << placeholder;
        }
        EXPECT_GT(field->width(), previous);
        previous = field->width();
    }
}

}  // namespace
