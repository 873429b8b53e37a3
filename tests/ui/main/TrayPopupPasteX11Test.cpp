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

// The tray popup's "Paste Last Transcription" as a user clicks it: another program (qv-target) has the
// focus, the popup opens over it and takes the keyboard, and the click on the row must land the newest
// entry's text in that program's field, through the real paste on the session's X server.

namespace {

MenuRow* rowOf(const MenuBarView& popup, QAction* action) {
    for (MenuRow* each : popup.rows()) {
        if (each->action() == action) {
            return each;
        }
    }
    return nullptr;
}

TEST(TrayPopupPasteX11Test, PasteLastTranscriptionClosesThePopupAndPastesIntoTheProgramItWasOpenedOver) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on the session's X display";
    LiveDesktop desktop;
    TestViewEnvironment env;
    const QString text = QStringLiteral("Ship the release notes before lunch.");
    env.context().insert(std::make_unique<Transcription>(text, 3.0, std::nullopt, TranscriptionStatus::complete));
    ASSERT_TRUE(env.context().save().ok());
    MenuBarActions::Services services = env.menuServices();
    MenuBarActions actions(env.view(), MenuBarActions::Services{services.devices, services.sounds, services.updates,
                                                                services.loginItem, desktop.workspace});

    QvTarget target;
    ASSERT_TRUE(target.isRunning());
    target.setText(QStringLiteral("line"), QString());
    ASSERT_TRUE(target.focus(QStringLiteral("line")));

    MenuBarView popup(actions);
    popup.popUp(QRect(QPoint(900, 200), QSize(1, 1)));
    ASSERT_TRUE(waitUntil([&] { return popup.isVisible() && QGuiApplication::focusWindow() != nullptr; }));
    ASSERT_TRUE(popup.returnTo().has_value()) << "the program under the popup is known";
    EXPECT_EQ(popup.returnTo()->processIdentifier, target.pid());

    MenuRow* row = rowOf(popup, actions.pasteLastTranscription());
    ASSERT_NE(row, nullptr);
    const QPoint centre = row->mapToGlobal(row->rect().center());
    XTestInput pointer;
    pointer.movePointer(centre.x(), centre.y());
    pointer.pressButton(1);
    pointer.releaseButton(1);

    EXPECT_TRUE(waitUntil([&] { return !popup.isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return target.text(QStringLiteral("line")).trimmed() == text; }, 5000))
        << "the field holds \"" << target.text(QStringLiteral("line")).toStdString() << "\"";
    EXPECT_TRUE(pointer.focusIsWithin(target.window()));
}

// "Toggle Recorder" from the popup: the popup closes and the program under it has the keyboard again
// before the dictation starts, so its text is typed there, and the popup (which would otherwise hold the
// keyboard) is not re-triggered by each space the dictation types.
TEST(TrayPopupPasteX11Test, ToggleRecorderClosesThePopupAndTheDictationGoesToTheProgramUnderIt) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on the session's X display";
    LiveDesktop desktop;
    TestViewEnvironment env;
    MenuBarActions::Services services = env.menuServices();
    MenuBarActions actions(env.view(), MenuBarActions::Services{services.devices, services.sounds, services.updates,
                                                                services.loginItem, desktop.workspace});
    int toggles = 0;
    QObject::connect(actions.toggleRecorder(), &QAction::triggered, [&toggles] { ++toggles; });

    QvTarget target;
    ASSERT_TRUE(target.isRunning());
    target.setText(QStringLiteral("line"), QString());
    ASSERT_TRUE(target.focus(QStringLiteral("line")));

    MenuBarView popup(actions);
    popup.popUp(QRect(QPoint(900, 200), QSize(1, 1)));
    ASSERT_TRUE(waitUntil([&] { return popup.isVisible() && QGuiApplication::focusWindow() != nullptr; }));
    MenuRow* row = rowOf(popup, actions.toggleRecorder());
    ASSERT_NE(row, nullptr);
    const QPoint centre = row->mapToGlobal(row->rect().center());
    XTestInput pointer;
    pointer.movePointer(centre.x(), centre.y());
    pointer.pressButton(1);
    pointer.releaseButton(1);

    ASSERT_TRUE(waitUntil([&] { return toggles == 1; }));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(waitUntil([&] { return pointer.focusIsWithin(target.window()); }));
    // The dictation's text, as the recording's end types it.
    CursorPaster::pasteAtCursor(QStringLiteral("hello brave new world"), std::nullopt);
    EXPECT_TRUE(waitUntil(
        [&] { return target.text(QStringLiteral("line")) == QStringLiteral("hello brave new world "); }, 5000))
        << "the field holds \"" << target.text(QStringLiteral("line")).toStdString() << "\"";
    EXPECT_EQ(toggles, 1);
}

// A dictation started by the key while the popup is open: the popup closes before the text is typed, and
// the text reaches the program under it.
TEST(TrayPopupPasteX11Test, AnOpenPopupClosesBeforeADictationIsTyped) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on the session's X display";
    LiveDesktop desktop;
    TestViewEnvironment env;
    MenuBarActions::Services services = env.menuServices();
    MenuBarActions actions(env.view(), MenuBarActions::Services{services.devices, services.sounds, services.updates,
                                                                services.loginItem, desktop.workspace});
    int triggered = 0;
    for (QAction* action : {actions.toggleRecorder(), actions.pasteLastTranscription(), actions.history()}) {
        QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
    }
    QvTarget target;
    ASSERT_TRUE(target.isRunning());
    target.setText(QStringLiteral("line"), QString());
    ASSERT_TRUE(target.focus(QStringLiteral("line")));
    CursorPaster::clearCachedContext();  // the key starts a recording

    MenuBarView popup(actions);
    popup.popUp(QRect(QPoint(900, 200), QSize(1, 1)));
    ASSERT_TRUE(waitUntil([&] { return popup.isVisible() && QGuiApplication::focusWindow() != nullptr; }));
    rowOf(popup, actions.toggleRecorder())->setFocus();

    CursorPaster::pasteAtCursor(QStringLiteral("hello brave new world"), std::nullopt);
    EXPECT_TRUE(waitUntil(
        [&] { return target.text(QStringLiteral("line")) == QStringLiteral("hello brave new world "); }, 5000))
        << "the field holds \"" << target.text(QStringLiteral("line")).toStdString() << "\"";
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(triggered, 0);
}

}  // namespace
