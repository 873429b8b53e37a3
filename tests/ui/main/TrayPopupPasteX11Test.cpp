#include "core/Transcription.h"
#include "insertion/LiveDesktop.h"
#include "platform/store/ModelContext.h"
#include "support/QvTarget.h"
#include "ui/TestViewEnvironment.h"
#include "ui/UiTestHelpers.h"
#include "ui/main/MenuBarActions.h"
#include "ui/main/MenuBarView.h"
#include "ui/main/MenuRow.h"

#include <QAction>
#include <QGuiApplication>

#include <gtest/gtest.h>

// The tray popup as a user works with it: another program (qv-target) has the focus, the popup opens over
// it and takes the keyboard, and what its rows start must land in that program's field, through the real
// paste on the session's X server.

namespace {

const QString kField = QStringLiteral("line");

class TrayPopupPasteX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on the session's X display";
        ASSERT_TRUE(m_target.isRunning());
        m_target.setText(kField, QString());
        ASSERT_TRUE(m_target.focus(kField));
    }

    static MenuBarActions::Services servicesOn(TestViewEnvironment& env, LiveDesktop& desktop) {
        const MenuBarActions::Services services = env.menuServices();
        return {services.devices, services.sounds, services.updates, services.loginItem, desktop.workspace};
    }

    // Opens the popup over the focused program and waits until it holds the keyboard.
    void open(MenuBarView& popup) {
        popup.popUp(QRect(QPoint(900, 200), QSize(1, 1)));
        ASSERT_TRUE(waitUntil([&] { return popup.isVisible() && QGuiApplication::focusWindow() != nullptr; }));
    }

    static MenuRow* rowOf(const MenuBarView& popup, QAction* action) {
        for (MenuRow* each : popup.rows()) {
            if (each->action() == action) {
                return each;
            }
        }
        return nullptr;
    }

    void clickOn(MenuRow* row) {
        const QPoint centre = row->mapToGlobal(row->rect().center());
        m_pointer.movePointer(centre.x(), centre.y());
        m_pointer.pressButton(1);
        m_pointer.releaseButton(1);
    }

    bool fieldHolds(const QString& text) {
        return waitUntil([&] { return m_target.text(kField) == text; }, 5000);
    }

    LiveDesktop m_desktop;
    TestViewEnvironment m_env;
    MenuBarActions m_actions{m_env.view(), servicesOn(m_env, m_desktop)};
    QvTarget m_target;
    XTestInput m_pointer;
};

TEST_F(TrayPopupPasteX11Test, PasteLastTranscriptionClosesThePopupAndPastesIntoTheProgramItWasOpenedOver) {
    const QString text = QStringLiteral("Ship the release notes before lunch.");
    m_env.context().insert(std::make_unique<Transcription>(text, 3.0, std::nullopt, TranscriptionStatus::complete));
    ASSERT_TRUE(m_env.context().save().ok());

    MenuBarView popup(m_actions);
    open(popup);
    ASSERT_TRUE(popup.returnTo().has_value()) << "the program under the popup is known";
    EXPECT_EQ(popup.returnTo()->processIdentifier, m_target.pid());
    MenuRow* row = rowOf(popup, m_actions.pasteLastTranscription());
    ASSERT_NE(row, nullptr);
    clickOn(row);

    EXPECT_TRUE(waitUntil([&] { return !popup.isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return m_target.text(kField).trimmed() == text; }, 5000))
        << "the field holds \"" << m_target.text(kField).toStdString() << "\"";
    EXPECT_TRUE(m_pointer.focusIsWithin(m_target.window()));
}

// "Toggle Recorder" from the popup: the popup closes and the program under it has the keyboard again
// before the dictation starts, so its text is typed there, and the popup (which would otherwise hold the
// keyboard) is not re-triggered by each space the dictation types.
TEST_F(TrayPopupPasteX11Test, ToggleRecorderClosesThePopupAndTheDictationGoesToTheProgramUnderIt) {
    int toggles = 0;
    QObject::connect(m_actions.toggleRecorder(), &QAction::triggered, [&toggles] { ++toggles; });
    MenuBarView popup(m_actions);
    open(popup);
    MenuRow* row = rowOf(popup, m_actions.toggleRecorder());
    ASSERT_NE(row, nullptr);
    clickOn(row);

    ASSERT_TRUE(waitUntil([&] { return toggles == 1; }));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(waitUntil([&] { return m_pointer.focusIsWithin(m_target.window()); }));
    // The dictation's text, as the recording's end types it.
    CursorPaster::pasteAtCursor(QStringLiteral("hello brave new world"), std::nullopt);
    EXPECT_TRUE(fieldHolds(QStringLiteral("hello brave new world ")))
        << "the field holds \"" << m_target.text(kField).toStdString() << "\"";
    EXPECT_EQ(toggles, 1);
}

// A dictation started by the key while the popup is open: the popup closes before the text is typed, and
// the text reaches the program under it.
TEST_F(TrayPopupPasteX11Test, AnOpenPopupClosesBeforeADictationIsTyped) {
    int triggered = 0;
    for (QAction* action : {m_actions.toggleRecorder(), m_actions.pasteLastTranscription(), m_actions.history()}) {
        QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
    }
    CursorPaster::clearCachedContext();  // the key starts a recording
    MenuBarView popup(m_actions);
    open(popup);
    rowOf(popup, m_actions.toggleRecorder())->setFocus();

    CursorPaster::pasteAtCursor(QStringLiteral("hello brave new world"), std::nullopt);
    EXPECT_TRUE(fieldHolds(QStringLiteral("hello brave new world ")))
        << "the field holds \"" << m_target.text(kField).toStdString() << "\"";
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(triggered, 0);
}

}  // namespace
