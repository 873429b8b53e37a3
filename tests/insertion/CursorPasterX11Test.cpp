/*
 * Pastes into a qv-target window on a live X11 desktop and judges the result from outside: by the
 * text its editor shows and by what xclip reads. A test that watches the user's clipboard first
 * calls copyInAnotherProgram, which fills both the clipboard and the snapshot that later reads are
 * compared with; openTarget then gives the editor the focus. The paste and the restore finish some
 * time after pasteAtCursor, so both are polled.
 */
#include "LiveDesktop.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"
#include "support/X11SilentClipboardOwner.h"
#include "support/Xclip.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

// The paste into qv-target on the session's real X server (no field captured: the text goes in as given): it arrives,
// and the user's clipboard (another qv-target's copy of text, HTML and an image) comes back byte for byte, read with
// xclip.

namespace {

using namespace std::chrono_literals;

// Each colour channel wraps at 256, so the pixels vary: at (40, 60) red is 280 % 256 = 24, green
// 300 % 256 = 44 and blue 100.
QByteArray pngOf(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 5 % 256, (x + y) % 256, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Clipboard {
    QByteArray text;
    QByteArray html;
    QByteArray png;
    static Clipboard read() {
        return {Xclip::read(QStringLiteral("UTF8_STRING")), Xclip::read(QStringLiteral("text/html")),
                Xclip::read(QStringLiteral("image/png"))};
    }
    // Compares all three formats, so losing just one of them counts as a clipboard that did not
    // come back.
    friend bool operator==(const Clipboard&, const Clipboard&) = default;
};

class CursorPasterX11Test : public ::testing::Test {
protected:
    // The user's clipboard, copied in another program before the dictation.
    void copyInAnotherProgram() {
        owner = std::make_unique<QvTarget>();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(owner->isRunning());
        const QString text = QStringLiteral("user's text ✓");
        const QString html = QStringLiteral("<p>user's <b>rich</b> text</p>");
        const QByteArray png = pngOf(96);
        owner->ownClipboard(&text, &html, &png);
        // The other process takes the clipboard in its own time; a snapshot made before the image
        // is readable could hold old or empty content.
        ASSERT_TRUE(eventually([&] { return Xclip::read(QStringLiteral("image/png")) == png; }));
        before = Clipboard::read();
    }
    void openTarget(QvTarget::Options options = {}) {
        target = std::make_unique<QvTarget>(options);
        ASSERT_TRUE(target->isRunning());
        ASSERT_TRUE(target->focus(QStringLiteral("editor")));
    }
    ::testing::AssertionResult editorShows(const QString& text) {
        QString shown;
        // Every poll overwrites shown, so a failure quotes the last text read.
        if (eventually([&] { return (shown = target->text(QStringLiteral("editor"))) == text; })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the editor shows \"" << shown.toStdString() << '"';
    }
    bool clipboardIsBack() {
        return eventually([&] { return Clipboard::read() == before; }, 15s);
    }

    // Declared first and so destroyed last, after both qv-target processes are gone.
    LiveDesktop desktop;
    std::unique_ptr<QvTarget> owner;
    std::unique_ptr<QvTarget> target;
    Clipboard before;
};

TEST_F(CursorPasterX11Test, ThePastedLinesArriveAndTheClipboardComesBackWhole) {
    copyInAnotherProgram();
    openTarget();
    CursorPaster::pasteAtCursor(QStringLiteral("first line\nsecond line"), std::nullopt);
    EXPECT_TRUE(editorShows(QStringLiteral("first line\nsecond line ")));
    EXPECT_TRUE(clipboardIsBack());
    // Two empty clipboards would also compare equal; this proves there was an image to bring back.
    EXPECT_FALSE(before.png.isEmpty());
}

TEST_F(CursorPasterX11Test, ASlowProgramStillGetsTheDictationAndClipboardManagersAreAskedToSkipIt) {
    copyInAnotherProgram();
    QvTarget::Options slow;
    slow.slowPasteMs = 2500;
    openTarget(slow);
    CursorPaster::pasteAtCursor(QStringLiteral("slow\nreader"), std::nullopt);
    // While the program has not asked yet, our content is on the clipboard with its markers.
    ASSERT_TRUE(eventually([&] { return Xclip::read(QStringLiteral("TARGETS")).contains("org.nspasteboard.source"); }));
    const QByteArray targets = Xclip::read(QStringLiteral("TARGETS"));
    EXPECT_TRUE(targets.contains("org.nspasteboard.TransientType"));
    EXPECT_TRUE(targets.contains("text/html"));
    EXPECT_EQ(Xclip::read(QStringLiteral("org.nspasteboard.source")), QByteArray("com.quelvox.app"));
    EXPECT_EQ(Xclip::read(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    // The clipboard must keep the dictation until the slow program asks; restored sooner, it would
    // hand over the user's old text.
    EXPECT_TRUE(editorShows(QStringLiteral("slow\nreader ")));
    EXPECT_TRUE(clipboardIsBack());
}

TEST_F(CursorPasterX11Test, WhatTheUserCopiesAfterThePasteStays) {
    copyInAnotherProgram();
    openTarget();
    LogCapture log(QByteArrayLiteral("com.quelvox.app.CursorPaster"));
    CursorPaster::pasteAtCursor(QStringLiteral("pasted\nhere"), std::nullopt);
    ASSERT_TRUE(editorShows(QStringLiteral("pasted\nhere ")));
    XclipOwner copy("copied right after", QStringLiteral("UTF8_STRING"));
    ASSERT_TRUE(eventually([&] { return log.contains(QStringLiteral("restore SKIPPED")); }, 15s));
    // Read only after the log shows the restore was decided; an earlier read would find the copy
    // even if a restore were about to replace it.
    EXPECT_EQ(Xclip::read(QStringLiteral("UTF8_STRING")), QByteArray("copied right after"));
}

TEST_F(CursorPasterX11Test, TwoQuickPastesBothArriveAndTheFirstClipboardComesBack) {
    copyInAnotherProgram();
    openTarget();
    CursorPaster::pasteAtCursor(QStringLiteral("one\ntwo"), std::nullopt);
    CursorPaster::pasteAtCursor(QStringLiteral("three\nfour"), std::nullopt);
    EXPECT_TRUE(editorShows(QStringLiteral("one\ntwo three\nfour ")));
    // The second paste does not wait for the first, so it may find "one\ntwo" on the clipboard;
    // what returns must still be the user's content.
    EXPECT_TRUE(clipboardIsBack());
}

TEST_F(CursorPasterX11Test, ATerminalPastesWithCtrlShiftV) {
    QvTarget::Options terminal;
    terminal.windowClass = QStringLiteral("xterm");
    terminal.terminal = true;
    openTarget(terminal);
    // A single line can also be typed, as in the next test; this setting sends it through the
    // clipboard, so a paste shortcut is needed.
    desktop.defaults.setBool(QStringLiteral("UseClipboardPaste"), true);
    CursorPaster::pasteAtCursor(QStringLiteral("ls -la"), std::nullopt);
    EXPECT_TRUE(editorShows(QStringLiteral("ls -la ")));
    EXPECT_EQ(target->print().value(QStringLiteral("plainCtrlV")).toInt(), 0);
}

TEST_F(CursorPasterX11Test, TypedTextLeavesTheClipboardAlone) {
    copyInAnotherProgram();
    openTarget();
    CursorPaster::pasteAtCursor(QStringLiteral("typed “exactly” → ✓ 😀"), std::nullopt);
    EXPECT_TRUE(editorShows(QStringLiteral("typed “exactly” → ✓ 😀 ")));
    // Compared once without polling: typing never takes the clipboard, so there is no restore to
    // wait for.
    EXPECT_EQ(Clipboard::read(), before);
}

TEST_F(CursorPasterX11Test, AClipboardThatCannotBeSavedIsNotTakenWhenTheTextCanBeTyped) {
    openTarget();
    desktop.defaults.setBool(QStringLiteral("UseClipboardPaste"), true);
    X11SilentClipboardOwner hung;
    ASSERT_TRUE(hung.owns());
    CursorPaster::pasteAtCursor(QStringLiteral("one line"), std::nullopt);
    EXPECT_TRUE(editorShows(QStringLiteral("one line ")));
    // The read still times out, so the silent owner still has the clipboard; had the paste taken
    // it, this read would get an answer.
    EXPECT_EQ(desktop.pasteboard.readClipboard({}).result().status, Pasteboard::Read::Status::timedOut);
}

}  // namespace
