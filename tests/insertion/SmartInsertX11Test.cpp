/*
 * Pastes dictations into a live text field and compares the field's whole text with what is
 * expected. A round fills a field of the target program, places the caret or a selection, has the
 * tracker capture the focused element, waits for CursorPaster's cached context and only then
 * pastes. The context is static state that both tests share, so it is cleared before a capture:
 * the wait then proves that a new one has arrived. The second test also pastes without a new
 * capture, asking for the field to be read at that moment.
 */
#include "LiveDesktop.h"
#include "support/Eventually.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"

#include <gtest/gtest.h>

// Smart insert in real fields: qv-target's field holds text with the caret somewhere, the recording
// start captures it over the accessibility bus, and the dictation is typed in fitted to the sentence.

namespace {

struct InsertCase {
    const char* name;
    QString field;  // "line" or "editor"
    QString before;
    // An emoji takes two units, so in "😀😀 x" caret 5 stands after the space, right before the x.
    int caret;  // in UTF-16 units, as Qt counts them
    // -1 means no selection. Otherwise the selection runs from caret up to this position: 5 and 8
    // mark "one" in "pick one here".
    int selectionEnd = -1;
    QString dictated;
    // The whole field, spaces included. "pick two  here" has two spaces because the dictation
    // brings its own trailing one and the space that followed "one" stays.
    QString after;
};

TEST(SmartInsertX11Test, FitsTheDictationToTheSentenceAroundTheCursor) {
    const QString line = QStringLiteral("line");
    const QString editor = QStringLiteral("editor");
    // One character past the limit of 2,000. With the surroundings unknown, "Hello." is expected
    // to keep its capital and full stop and to get no space in front, though it follows a letter.
    const QString longField(2001, QLatin1Char('a'));
    // Eleven times two characters, so caret 22 in the case below is the end of the text.
    const QString manyLines = QStringLiteral("a\n").repeated(11);
    const InsertCase cases[] = {
        {"empty field: capital letter",
         line,
         {},
         0,
         -1,
         QStringLiteral("hello there."),
         QStringLiteral("Hello there. ")},
        {"after a word and a space: small letter", line, QStringLiteral("I said "), 7, -1, QStringLiteral("Hello."),
         QStringLiteral("I said hello. ")},
        {"after a full stop and a space: capital letter", line, QStringLiteral("Done. "), 6, -1,
         QStringLiteral("next step"), QStringLiteral("Done. Next step ")},
        {"a closing quote after the full stop is skipped", line, QStringLiteral("He said \"Stop.\" "), 16, -1,
         QStringLiteral("okay"), QStringLiteral("He said \"Stop.\" Okay ")},
        {"after a colon the dictation keeps its colon", line, QStringLiteral("Note: "), 6, -1,
         QStringLiteral("Check this:"), QStringLiteral("Note: Check this: ")},
        {"mid-sentence before a small letter: no full stop", line, QStringLiteral("the cat sat"), 4, -1,
         QStringLiteral("Big."), QStringLiteral("the big cat sat")},
        {"an ellipsis stays whole", line, QStringLiteral("the cat sat"), 4, -1, QStringLiteral("Big..."),
         QStringLiteral("the big... cat sat")},
        {"a tab after a full stop: left alone", line, QStringLiteral("Stop.\t"), 6, -1, QStringLiteral("Next"),
         QStringLiteral("Stop.\tNext ")},
        {"an emoji before the caret counts as one character", line, QStringLiteral("😀😀 x"), 5, -1,
         QStringLiteral("Wow."), QStringLiteral("😀😀 wow x")},
        {"a selection: its start counts, the dictation replaces it", line, QStringLiteral("pick one here"), 5, 8,
         QStringLiteral("Two."), QStringLiteral("pick two  here")},
        {"sharp s at the start becomes two capitals",
         line,
         {},
         0,
         -1,
         QStringLiteral("ßtraße"),
         QStringLiteral("SStraße ")},
        {"right after a word: a space first, the pronoun I kept", line, QStringLiteral("Dear Anna, thanks"), 17, -1,
         QStringLiteral("I will call you back."), QStringLiteral("Dear Anna, thanks I will call you back. ")},
        {"right after a full stop: a space first", line, QStringLiteral("It went well."), 13, -1,
         QStringLiteral("Thank you."), QStringLiteral("It went well. Thank you. ")},
        {"a word beginning with a full stop gets its space too", line, QStringLiteral("Open the"), 8, -1,
         QStringLiteral(".env file"), QStringLiteral("Open the .env file ")},
        {"a comma goes right after the word", line, QStringLiteral("Yes"), 3, -1, QStringLiteral(", indeed"),
         QStringLiteral("Yes, indeed ")},
        {"a field beyond 2,000 characters is unknown", line, longField, 2001, -1, QStringLiteral("Hello."),
         longField + QStringLiteral("Hello. ")},
        {"eleven line feeds: unknown", editor, manyLines, 22, -1, QStringLiteral("Hello."),
         manyLines + QStringLiteral("Hello. ")},
    };
    LiveDesktop desktop;
    QvTarget target;
    ASSERT_TRUE(target.isRunning());
    // All cases share one desktop and one target, so each sets text, focus, caret and context
    // anew.
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The text goes in before the caret, whose position only has meaning within it.
        target.setText(c.field, c.before);
        ASSERT_TRUE(target.focus(c.field));
        if (c.selectionEnd >= 0) {
            target.select(c.field, c.caret, c.selectionEnd);
        } else {
            target.setCursor(c.field, c.caret);
        }
        // A recording start: the context is cleared and the field captured and read.
        CursorPaster::clearCachedContext();
        desktop.tracker.captureFocusedElement();
        // The context turns up some time after the capture is asked for; a paste sent earlier
        // would have nothing to fit the dictation to.
        ASSERT_TRUE(eventually([] { return CursorPaster::cachedContext().has_value(); }));
        CursorPaster::pasteAtCursor(c.dictated, QStringLiteral("qv-target"));
        QString shown;
        // The last text read is kept in shown, so a failure prints what the field really held.
        EXPECT_TRUE(eventually([&] { return (shown = target.text(c.field)) == c.after; })) << shown.toStdString();
        // The text can be in the field while the paste is still finishing; the next case must not
        // start in the middle of it.
        EXPECT_TRUE(eventually([] { return !CursorPaster::isBusy(); })) << "the paste did not end";
    }
}

// The last transcription pasted again, right after a word the user typed since: the field is read as it
// is now, so the text neither glues to the word nor takes the case of an older context.
TEST(SmartInsertX11Test, APasteOfTheLastTranscriptionFitsTheFieldAsItIsNow) {
    LiveDesktop desktop;
    QvTarget target;
    ASSERT_TRUE(target.isRunning());
    const QString line = QStringLiteral("line");
    target.setText(line, QString());
    ASSERT_TRUE(target.focus(line));
    CursorPaster::clearCachedContext();
    desktop.tracker.captureFocusedElement();
    ASSERT_TRUE(eventually([] { return CursorPaster::cachedContext().has_value(); }));
    CursorPaster::pasteAtCursor(QStringLiteral("call mom."), QStringLiteral("qv-target"));
    QString shown;
    ASSERT_TRUE(eventually([&] { return (shown = target.text(line)) == QStringLiteral("Call mom. "); }))
        << shown.toStdString();
    // The field changes with no new capture, so the cached context still describes the empty
    // field. Caret 9 is the end of "Remind me".
    target.setText(line, QStringLiteral("Remind me"));
    target.setCursor(line, 9);
    // Fitted to the empty field, the text would keep its capital and get no space in front;
    // readNow has to yield " please call. " instead.
    CursorPaster::pasteAtCursor(QStringLiteral("Please call."), std::nullopt, CursorPaster::Context::readNow);
    EXPECT_TRUE(eventually([&] { return (shown = target.text(line)) == QStringLiteral("Remind me please call. "); }))
        << shown.toStdString();
}

}  // namespace
