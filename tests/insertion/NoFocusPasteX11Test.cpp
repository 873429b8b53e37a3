#include "LiveDesktop.h"
#include "platform/desktop/x11/X11ActiveWindow.h"
#include "support/Eventually.h"
#include "support/PrivateXServer.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"
#include "support/X11DesktopBackground.h"
#include "support/XTestInput.h"
#include "support/Xclip.h"

#include <gtest/gtest.h>

#include <optional>

// A dictation that ends while no program has the keyboard focus: the user clicked the empty desktop (or
// the desktop's background window) while speaking. Keys would go nowhere; the text waits on the
// clipboard with a note. On an X display of the test's own, so that its clicks move no focus of the
// session's.

namespace {

using Holder = ApplicationWorkspace::KeyboardFocus::Holder;

const QString kField = QStringLiteral("line");

QString clipboardText(const QByteArray& display) {
    return QString::fromUtf8(Xclip::read(QStringLiteral("UTF8_STRING"), QStringLiteral("clipboard"), display));
}

// The dictation's text arrives, as the end of a recording pastes it.
void dictate(LiveDesktop& desktop, const QString& text) {
    desktop.notes.showNotification(QStringLiteral("an earlier note"), NotificationType::info, 1);
    CursorPaster::pasteAtCursor(text, std::nullopt);
    EXPECT_TRUE(eventually([] { return !CursorPaster::isBusy(); })) << "the paste did not end";
}

TEST(NoFocusPasteX11Test, AClickOnTheEmptyDesktopLeavesTheTextOnTheClipboard) {
    PrivateXServer server(true);
    ASSERT_TRUE(server.isRunning());
    const QByteArray display = server.display();
    LiveDesktop desktop(display);
    QvTarget::Options options;
    options.display = display;
    QvTarget target(options);
    ASSERT_TRUE(target.isRunning());
    XTestInput pointer(display.constData());
    X11ActiveWindow probe(display.constData());

    const auto focusTarget = [&] {
        RunningApplication application;
        application.window = target.window();
        return desktop.workspace.activate(application) && target.focusWithin(kField) && eventually([&] {
                   const auto focus = desktop.workspace.keyboardFocus();
                   return focus.holder == Holder::program && focus.application->processIdentifier == target.pid();
               });
    };

    struct Case {
        const char* name;
        bool backgroundWindow;  // a file manager draws the desktop
        QString text;
    };
    const Case cases[] = {
        {"the bare desktop", false, QStringLiteral("Call me tomorrow.")},
        {"the desktop's background window", true, QStringLiteral("On Friday morning.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<X11DesktopBackground> background;
        if (c.backgroundWindow) {
            background.emplace(display.constData());
            ASSERT_TRUE(background->isShown());
        }
        target.setText(kField, QString());
        ASSERT_TRUE(focusTarget());
        CursorPaster::clearCachedContext();  // the recording starts in the program
        // Far from the program's window: the empty desktop, or the background window there.
        pointer.movePointer(1000, 740);
        pointer.pressButton(1);
        pointer.releaseButton(1);
        ASSERT_TRUE(eventually([&] { return desktop.workspace.keyboardFocus().holder == Holder::nobody; }));
        if (background) {
            const auto active = probe.activeWindow();
            EXPECT_TRUE(active && active->window == background->window()) << "the click gave it the focus";
        }

        dictate(desktop, c.text);
        QString held;
        EXPECT_TRUE(eventually([&] { return (held = clipboardText(display)) == c.text + QLatin1Char(' '); }))
            << held.toStdString();
        EXPECT_EQ(desktop.notes.currentTitle(), CursorPaster::kNoFocusNote);
        EXPECT_EQ(desktop.notes.currentType(), NotificationType::warning);
        EXPECT_EQ(target.text(kField), QString()) << "the program the recording began in got nothing";
    }

    // A program with the focus is typed into as ever.
    target.setText(kField, QString());
    ASSERT_TRUE(focusTarget());
    dictate(desktop, QStringLiteral("Typed here."));
    QString shown;
    EXPECT_TRUE(eventually([&] { return (shown = target.text(kField)) == QStringLiteral("Typed here. "); }))
        << shown.toStdString();
}

// Without a window manager the keyboard follows the pointer until a program takes it: over the bare root
// window it reaches nobody.
TEST(NoFocusPasteX11Test, WithoutAWindowManagerThePointerOverTheRootHasNoProgram) {
    PrivateXServer server(false);
    ASSERT_TRUE(server.isRunning());
    const QByteArray display = server.display();
    LiveDesktop desktop(display);
    XTestInput(display.constData()).movePointer(10, 10);
    ASSERT_EQ(desktop.workspace.keyboardFocus().holder, Holder::nobody);

    dictate(desktop, QStringLiteral("Nobody listens."));
    QString held;
    EXPECT_TRUE(eventually([&] { return (held = clipboardText(display)) == QStringLiteral("Nobody listens. "); }))
        << held.toStdString();
    EXPECT_EQ(desktop.notes.currentTitle(), CursorPaster::kNoFocusNote);
}

}  // namespace
