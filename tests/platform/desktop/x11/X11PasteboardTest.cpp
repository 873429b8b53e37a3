/*
 * Sets an X11Pasteboard against other clients of the same X server in both directions: it reads
 * what they own, and they read what it owns. The generation that own() returns ties the tests
 * together: it comes back in reads of our own content, in contentServed and in ownershipLost,
 * while a read of another program's copy carries 0. Which program owns a selection changes in the
 * course of a test, so the order of the steps and the ends of the inner blocks matter.
 */
#include "platform/desktop/x11/X11Pasteboard.h"

#include "support/Eventually.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"
#include "support/X11FakeClipboardManager.h"
#include "support/X11PasteRequestor.h"
#include "support/X11SilentClipboardOwner.h"
#include "support/Xclip.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

// The clipboard against the session's X server, with qv-target and xclip as the other programs.

namespace {

using Status = Pasteboard::Read::Status;

QByteArray noisePng(int side) {
    // Noise does not compress: a PNG of a few megabytes, sent in pieces (INCR) by any owner.
    QImage image(side, side, QImage::Format_RGB32);
    // A fixed seed gives the same pixels in every run, so a failed comparison can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            line[x] = random.generate();
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A type that is missing and a type without bytes both come out as an empty array, so this cannot
// tell whether a type was offered.
QByteArray dataOf(const PasteboardContent& content, const QString& target) {
    for (const PasteboardItem& item : content) {
        if (item.target == target) {
            return item.data;
        }
    }
    return {};
}

// Here result() blocks until the read has finished, which makes it synchronous for the tests.
Pasteboard::Read readNow(Pasteboard& pasteboard, Pasteboard::Limits limits = {}) {
    return pasteboard.readClipboard(limits).result();
}

class X11PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pasteboard.isConnected()); }
    X11Pasteboard pasteboard;
};

TEST_F(X11PasteboardTest, ReadsEveryFlavourOfAnotherProgramsCopyByteForByte) {
    QvTarget target;
    ASSERT_TRUE(target.isRunning());
    const QString text = QStringLiteral("Grüße, “quoted” 😀");
    const QString html = QStringLiteral("<b>Grüße</b>");
    const QByteArray png = noisePng(700);
    // Guards the size the test depends on: 700 x 700 pixels of three random bytes each are about
    // 1.47 million bytes, above the 1,048,576 asked for here.
    ASSERT_GT(png.size(), 1 << 20);
    target.ownClipboard(&text, &html, &png);

    // What is read here is checked, not how fast: a machine busy with a whole test suite moves megabytes
    // between two programs slowly.
    Pasteboard::Limits generous;
    generous.textDeadline = generous.totalDeadline = std::chrono::seconds(30);
    const Pasteboard::Read read = readNow(pasteboard, generous);
    ASSERT_EQ(read.status, Status::ok);
    EXPECT_EQ(read.ownGeneration, 0U);
    EXPECT_EQ(PasteboardText::plainText(read.content), text);
    // Asks only that the fragment is contained, so whatever the owner wraps round it is allowed;
    // the PNG must match exactly.
    EXPECT_TRUE(QString::fromUtf8(dataOf(read.content, QStringLiteral("text/html"))).contains(html));
    EXPECT_EQ(dataOf(read.content, QStringLiteral("image/png")), png);
    for (const PasteboardItem& item : read.content) {
        EXPECT_NE(item.target, QStringLiteral("TARGETS"));  // pseudo-targets name no content
    }
}

TEST_F(X11PasteboardTest, ReadLimits) {
    // An owner that never answers, and one that holds more than the limit.
    {
        // The block ends the silent owner before xclip takes the clipboard. The read is given no
        // limits of its own, so the timeout is that of the default ones.
        X11SilentClipboardOwner silent;
        ASSERT_TRUE(silent.owns());
        EXPECT_EQ(readNow(pasteboard).status, Status::timedOut);
    }
    XclipOwner xclip(QByteArray(3 << 20, 'x'), QStringLiteral("UTF8_STRING"));
    Pasteboard::Limits small;
    // The copy is 3,145,728 bytes: over a limit of 1,048,576 the read must end as tooLarge, and
    // under 4,194,304 the same copy must arrive whole. The long deadlines keep a slow transfer
    // from ending as timedOut instead.
    small.maxBytes = 1 << 20;
    small.totalDeadline = small.textDeadline = std::chrono::seconds(30);
    EXPECT_EQ(readNow(pasteboard, small).status, Status::tooLarge);
    small.maxBytes = 4 << 20;
    const Pasteboard::Read whole = readNow(pasteboard, small);
    EXPECT_EQ(whole.status, Status::ok);
    EXPECT_EQ(dataOf(whole.content, QStringLiteral("UTF8_STRING")).size(), 3 << 20);
}

TEST_F(X11PasteboardTest, OwnedContentIsServedAndEachDeliveryReported) {
    QSignalSpy served(&pasteboard, &Pasteboard::contentServed);
    const QByteArray large(600 * 1024, 'q');  // more than one property holds: sent in pieces
    const quint64 generation = pasteboard.own({PasteboardText::item(QStringLiteral("UTF8_STRING"), "dictated"),
                                               PasteboardText::item(QStringLiteral("text/x-large"), large),
                                               PasteboardText::item(QStringLiteral("org.example.empty"), {})});
    ASSERT_NE(generation, 0U);
    EXPECT_EQ(Xclip::read(QStringLiteral("UTF8_STRING")), QByteArray("dictated"));
    EXPECT_EQ(Xclip::read(QStringLiteral("text/x-large")), large);
    const QByteArray targets = Xclip::read(QStringLiteral("TARGETS"));
    // An item without bytes is still offered: its name must be listed although there is nothing in
    // it to deliver.
    EXPECT_TRUE(targets.contains("org.example.empty"));
    // Awaited, as xclip may have its data before our signal is out. The first two reports must
    // follow the order of the reads above; the later read of TARGETS is not counted on either way.
    ASSERT_TRUE(eventually([&] { return served.count() >= 2; }));
    EXPECT_EQ(served.at(0).at(0).toULongLong(), generation);
    EXPECT_EQ(served.at(0).at(1).toString(), QStringLiteral("UTF8_STRING"));
    EXPECT_EQ(served.at(1).at(1).toString(), QStringLiteral("text/x-large"));

    // Reading our own content answers at once, with its generation.
    const Pasteboard::Read own = readNow(pasteboard);
    EXPECT_EQ(own.ownGeneration, generation);
    EXPECT_EQ(PasteboardText::plainText(own.content), QStringLiteral("dictated"));
}

// The paste keys go out the moment own() returns, on another connection: by then the server must already
// name us the owner, with an ownership time no later than the keys'.
TEST_F(X11PasteboardTest, OwnedContentIsThereForAPasteTheMomentOwnReturns) {
    X11PasteRequestor program;
    ASSERT_TRUE(program.isConnected());
    XclipOwner user("the user's copy", QStringLiteral("UTF8_STRING"));
    ASSERT_TRUE(eventually([&] { return Xclip::read(QStringLiteral("UTF8_STRING")) == "the user's copy"; }));
    // Noted only after the user's copy could be read, so this is surely xclip's window and not an
    // owner from before it.
    const unsigned long before = program.owner();
    for (const char* text : {"first dictation", "second dictation"}) {
        SCOPED_TRACE(text);
        pasteboard.own({PasteboardText::item(QStringLiteral("UTF8_STRING"), text)});
        // Asked once, on the other program's connection, without polling: a wait here would hide a
        // change of owner still on its way to the server.
        EXPECT_NE(program.owner(), before);
        // In the second round the owner was ours already, so only the pasted text shows that the
        // new content replaced the first dictation.
        EXPECT_EQ(program.pasteNow(), text);
    }
}

TEST_F(X11PasteboardTest, AnotherProgramsCopyEndsOurOwnership) {
    QSignalSpy lost(&pasteboard, &Pasteboard::ownershipLost);
    const quint64 first = pasteboard.own({PasteboardText::item(QStringLiteral("UTF8_STRING"), "one")});
    const quint64 second = pasteboard.own({PasteboardText::item(QStringLiteral("UTF8_STRING"), "two")});
    EXPECT_EQ(Xclip::read(QStringLiteral("UTF8_STRING")), QByteArray("two"));
    EXPECT_EQ(lost.count(), 0);  // replacing our own content loses nothing
    XclipOwner xclip("user copy", QStringLiteral("UTF8_STRING"));
    ASSERT_TRUE(eventually([&] { return lost.count() == 1; }));
    // The loss names the generation held at that moment, the second; the first was replaced by
    // ourselves and gets no report.
    EXPECT_EQ(lost.at(0).at(0).toULongLong(), second);
    EXPECT_NE(first, second);
    const Pasteboard::Read read = readNow(pasteboard);
    EXPECT_EQ(read.ownGeneration, 0U);
    EXPECT_EQ(PasteboardText::plainText(read.content), QStringLiteral("user copy"));
}

TEST_F(X11PasteboardTest, SelectedTextComesFromThePrimarySelection) {
    // With nothing selected the answer is nullopt, not an empty string. This needs a session in
    // which no other program holds the primary selection.
    EXPECT_EQ(pasteboard.readSelectedText().result(), std::nullopt);
    XclipOwner xclip("  selected words \n", QStringLiteral("UTF8_STRING"), QStringLiteral("primary"));
    // The spaces and the line end around the words must come back as they are, untrimmed.
    EXPECT_EQ(pasteboard.readSelectedText().result(), QStringLiteral("  selected words \n"));
}

TEST_F(X11PasteboardTest, OwnedContentOutlivesUsWithAClipboardManager) {
    {
        // A pasteboard of its own beside the fixture's: its destruction at the end of the block
        // stands for our program quitting.
        X11Pasteboard leaving;
        leaving.own({PasteboardText::item(QStringLiteral("UTF8_STRING"), "still here")});
        leaving.handOverToClipboardManager();  // no manager runs: returns at once
    }
    EXPECT_TRUE(Xclip::read(QStringLiteral("UTF8_STRING")).isEmpty());  // died with its owner

    X11FakeClipboardManager manager;
    ASSERT_TRUE(manager.isRunning());
    {
        X11Pasteboard leaving;
        leaving.own({PasteboardText::item(QStringLiteral("UTF8_STRING"), "still here")});
        leaving.handOverToClipboardManager();
        // Checked right after the call, without polling: the save must be complete before the
        // owner is destroyed, or the content would go with it.
        EXPECT_EQ(manager.saves(), 1);
    }
    EXPECT_EQ(Xclip::read(QStringLiteral("UTF8_STRING")), QByteArray("still here"));
}

TEST(X11PasteboardWithoutServerTest, ReadsNothingAndOwnsNothing) {
    X11Pasteboard pasteboard("no-such-host:99");
    EXPECT_FALSE(pasteboard.isConnected());
    EXPECT_EQ(pasteboard.readClipboard({}).result().status, Status::empty);
    // Even without a connection own() hands out a number other than 0, so 0 keeps its meaning of
    // content that is not ours.
    EXPECT_NE(pasteboard.own({}), 0U);
    pasteboard.handOverToClipboardManager();
}

}  // namespace
