#include "insertion/CursorPaster.h"

#include "PasterServices.h"
#include "insertion/ClipboardManager.h"
#include "support/FakeKeySynthesizer.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// The paste's decisions with the desktop replaced by fakes and time by a fake clock: how the text is
// fitted, which way it goes, and when the clipboard comes back.

namespace {

using Keys = KeySynthesizer::PasteKeys;
constexpr qint64 kPid = 4242;

PasteboardContent userClipboard() {
    return {PasteboardText::item(QStringLiteral("UTF8_STRING"), "user's text"),
            PasteboardText::item(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n-bytes", 14))};
}

class CursorPasterTest : public ::testing::Test, protected PasterServices {
protected:
    CursorPasterTest() {
        defaults.registerDefaults({{QStringLiteral("AppendTrailingSpace"), true},
                                   {QStringLiteral("AutoLearnCorrections"), true},
                                   {QStringLiteral("RemoveFillerWords"), true}});
        workspace.frontmost =
            FakeApplicationWorkspace::app(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), kPid);
        tracker.setCaptureHandler([](const std::optional<QString>& id) { CursorPaster::precomputeCursorContext(id); });
        installPaster(keys);
    }

    // The focused field at the recording start: captured, and its sentence context read.
    void captureField(const QString& text, qsizetype caret) {
        accessibility.addTextField(kPid, text, caret);
        CursorPaster::clearCachedContext();
        tracker.captureFocusedElement();
        clock.advanceSeconds(CorrectionTracker::kCaptureDelaySeconds);
        FakeClock::flushQueuedWork();
    }

    void paste(const QString& text, const std::optional<QString>& bundleID = QStringLiteral("org.example.Editor")) {
        CursorPaster::pasteAtCursor(text, bundleID);
        FakeClock::flushQueuedWork();
    }

    void useClipboard() { defaults.setBool(QStringLiteral("UseClipboardPaste"), true); }

    FakeKeySynthesizer keys;
};

TEST_F(CursorPasterTest, FitsTheTextToTheApplicationAndTheSentence) {
    struct Case {
        const char* name;
        std::optional<QString> field;  // captured at the recording start, caret after `caret` characters
        qsizetype caret;
        std::optional<bool> smartInsertOverride;
        std::optional<bool> trailingSpaceOverride;
        bool globalTrailingSpace;
        bool capsLock;
        std::optional<QString> bundleID;
        QString text;
        QString typed;
        QString tracked;
    };
    const QString editor = QStringLiteral("org.example.Editor");
    const Case cases[] = {
        {"smart insert off: a space after, whatever follows",
         QStringLiteral("x y"),
         1,
         false,
         {},
         true,
         false,
         editor,
         QStringLiteral("Word"),
         QStringLiteral("Word "),
         QStringLiteral("Word")},
        {"a space at the cursor: none added",
         QStringLiteral("x y"),
         1,
         {},
         {},
         true,
         false,
         editor,
         QStringLiteral("Word"),
         QStringLiteral(" word"),
         QStringLiteral("word")},
        {"no captured field: unchanged, with the space",
         std::nullopt,
         0,
         {},
         {},
         true,
         false,
         editor,
         QStringLiteral("word"),
         QStringLiteral("word "),
         QStringLiteral("word")},
        {"no identifier: the general setting, smart insert on", QString(), 0, false, true, false, false, std::nullopt,
         QStringLiteral("word"), QStringLiteral("Word"), QStringLiteral("Word")},
        {"the profile's space wins over the general one",
         std::nullopt,
         0,
         {},
         false,
         true,
         false,
         editor,
         QStringLiteral("word"),
         QStringLiteral("word"),
         QStringLiteral("word")},
        {"Caps Lock: all upper case, the tracker gets the text before",
         QString(),
         0,
         {},
         {},
         true,
         true,
         editor,
         QStringLiteral("hello ß"),
         QStringLiteral("HELLO SS "),
         QStringLiteral("Hello ß")},
        {"an empty text types the space alone",
         std::nullopt,
         0,
         {},
         {},
         true,
         false,
         editor,
         QString(),
         QStringLiteral(" "),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys.typed.clear();
        keys.capsLock = c.capsLock;
        defaults.setBool(QStringLiteral("AppendTrailingSpace"), c.globalTrailingSpace);
        AppProfile profile{editor, QStringLiteral("Editor"), {}, c.trailingSpaceOverride, c.smartInsertOverride, {},
                           {}};
        profiles.setProfile(profile);
        accessibility.focus.clear();
        if (c.field) {
            captureField(*c.field, c.caret);
        } else {
            tracker.clear();
            CursorPaster::clearCachedContext();
        }
        paste(c.text, c.bundleID);
        EXPECT_EQ(keys.typed, QStringList{c.typed});
        EXPECT_TRUE(pasteboard.owned.isEmpty());  // typing leaves the clipboard alone
        clock.advanceSeconds(CursorPaster::kTypedTrackDelaySeconds);
        if (c.field) {
            EXPECT_EQ(tracker.lastPastedText(), c.tracked);
        }
    }
}

// A dictation put right after a word must not glue to it ("thanksi will…"): a space goes first where the
// character before the cursor ends a word or a sentence and the dictation begins with a word.
TEST_F(CursorPasterTest, PutsASpaceBeforeADictationThatWouldGlueToTheWordBefore) {
    struct Case {
        const char* name;
        QString field;
        qsizetype caret;
        QString text;
        QString typed;
    };
    const Case cases[] = {
        {"after a word, mid-sentence; the pronoun I keeps its capital", QStringLiteral("Dear Anna, thanks"), 17,
         QStringLiteral("I will call you back."), QStringLiteral(" I will call you back. ")},
        {"after a full stop", QStringLiteral("It went well."), 13, QStringLiteral("Thank you for coming."),
         QStringLiteral(" Thank you for coming. ")},
        {"after a digit", QStringLiteral("Room 12"), 7, QStringLiteral("On the left."),
         QStringLiteral(" on the left. ")},
        {"after a comma", QStringLiteral("Yes,"), 4, QStringLiteral("sure"), QStringLiteral(" sure ")},
        {"after a closing bracket", QStringLiteral("(see above)"), 11, QStringLiteral("Then go"),
         QStringLiteral(" then go ")},
        {"after a closing straight quote", QStringLiteral("he said \"no\""), 12, QStringLiteral("Twice"),
         QStringLiteral(" twice ")},
        {"a word beginning with a full stop", QStringLiteral("Use"), 3, QStringLiteral(".5 mg"),
         QStringLiteral(" .5 mg ")},
        {"an opening bracket begins a word", QStringLiteral("Call me"), 7, QStringLiteral("(after five)"),
         QStringLiteral(" (after five) ")},
        {"before the next word: the space there serves", QStringLiteral("ab cd"), 2, QStringLiteral("Xy"),
         QStringLiteral(" xy")},
        {"a comma belongs to the word before", QStringLiteral("Hello"), 5, QStringLiteral(", and then"),
         QStringLiteral(", and then ")},
        {"a lone full stop too", QStringLiteral("Hello"), 5, QStringLiteral("."), QStringLiteral(". ")},
        {"a closing bracket too", QStringLiteral("(yes"), 4, QStringLiteral(")"), QStringLiteral(") ")},
        {"after a space: none", QStringLiteral("Hello "), 6, QStringLiteral("World"), QStringLiteral("world ")},
        {"after a line break: none", QStringLiteral("Hello\n"), 6, QStringLiteral("world"), QStringLiteral("World ")},
        {"an empty field: none", QString(), 0, QStringLiteral("hello"), QStringLiteral("Hello ")},
        {"at the start of a field: none", QStringLiteral("world"), 0, QStringLiteral("Hello"),
         QStringLiteral("Hello ")},
        {"after an opening bracket: none", QStringLiteral("note ("), 6, QStringLiteral("Maybe"),
         QStringLiteral("maybe ")},
        {"after an opening straight quote: none", QStringLiteral("say \""), 5, QStringLiteral("Hi"),
         QStringLiteral("hi ")},
        {"next to Chinese: none", QStringLiteral("\u4F60\u597D"), 2, QStringLiteral("\u4E16\u754C"),
         QStringLiteral("\u4E16\u754C ")},
        {"a word that is not the pronoun is lowered", QStringLiteral("and"), 3, QStringLiteral("It works"),
         QStringLiteral(" it works ")},
        {"I'm keeps its capital", QStringLiteral("and"), 3, QStringLiteral("I'm here"), QStringLiteral(" I'm here ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys.typed.clear();
        captureField(c.field, c.caret);
        paste(c.text);
        EXPECT_EQ(keys.typed, QStringList{c.text.isEmpty() ? QString() : c.typed});
    }
    // Without a context, or with smart insert off for the program, the text goes in as given.
    keys.typed.clear();
    accessibility.focus.clear();
    tracker.clear();
    CursorPaster::clearCachedContext();
    paste(QStringLiteral("word"));
    profiles.setProfile({QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}, {}, false, {}, {}});
    captureField(QStringLiteral("thanks"), 6);
    paste(QStringLiteral("word"));
    EXPECT_EQ(keys.typed, (QStringList{QStringLiteral("word "), QStringLiteral("word ")}));
}

// The context read at the recording start describes the field until a paste goes into it. A second paste
// (the last transcription again, a retry) fits itself to the field as it is then, not as it was.
TEST_F(CursorPasterTest, APasteAfterAPasteReadsTheFieldAsItIsThen) {
    captureField(QStringLiteral("Remind me"), 9);
    paste(QStringLiteral("Please call."));
    EXPECT_EQ(keys.typed, QStringList{QStringLiteral(" please call. ")});
    accessibility.addTextField(kPid, QStringLiteral("Remind me please call. "), 23);
    paste(QStringLiteral("Thanks."), std::nullopt);
    accessibility.addTextField(kPid, QStringLiteral("Remind me please call. Thanks. and"), 34);
    CursorPaster::pasteAtCursor(QStringLiteral("More"), std::nullopt, CursorPaster::Context::readNow);
    FakeClock::flushQueuedWork();
    EXPECT_EQ(keys.typed,
              (QStringList{QStringLiteral(" please call. "), QStringLiteral("Thanks. "), QStringLiteral(" more ")}));
    // A field of a password is never read, not even for this.
    auto password = accessibility.addTextField(kPid, QStringLiteral("secret"), 6);
    accessibility.focus[kPid].isPassword = true;
    const int reads = accessibility.reads;
    CursorPaster::pasteAtCursor(QStringLiteral("x"), std::nullopt, CursorPaster::Context::readNow);
    FakeClock::flushQueuedWork();
    EXPECT_EQ(accessibility.reads, reads);
    EXPECT_EQ(keys.typed, (QStringList{QStringLiteral(" please call. "), QStringLiteral("Thanks. "),
                                       QStringLiteral(" more "), QStringLiteral("x ")}));
}

// Quelvox's own window in front at the paste (it opened at a start, or the user clicked it while the text
// was being recognised): the text never goes into it. The program the user worked in at the recording
// start comes forward and gets it; with none, it waits on the clipboard with a note saying so.
TEST_F(CursorPasterTest, QuelvoxsOwnWindowInFrontNeverGetsTheText) {
    const RunningApplication editor =
        FakeApplicationWorkspace::app(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), kPid);
    RunningApplication ours = FakeApplicationWorkspace::app(
        QStringLiteral("com.quelvox.app"), QStringLiteral("Quelvox"), QCoreApplication::applicationPid());
    workspace.activationBringsToFront = true;
    struct Case {
        const char* name;
        bool userWasElsewhere;  // at the recording start
        bool earlierRecordingElsewhere;
        bool typedThere;
    };
    const Case cases[] = {
        {"the user's program comes forward and gets it", true, false, true},
        {"no program to go back to: the clipboard, with a note", false, false, false},
        {"the program of an earlier recording is not where the user is now", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorPaster::install(
            {&keys, &pasteboard, &accessibility, &workspace, &profiles, &defaults, &clock, &notes, &tracker});
        keys.typed.clear();
        workspace.activated.clear();
        pasteboard.owned.clear();
        pasteboard.foreign = {Pasteboard::Read::Status::ok, userClipboard(), 0};
        if (c.earlierRecordingElsewhere) {
            workspace.frontmost = editor;
            CursorPaster::clearCachedContext();
        }
        workspace.frontmost = c.userWasElsewhere ? editor : ours;
        CursorPaster::clearCachedContext();  // the recording starts
        workspace.frontmost = ours;          // and our window takes the focus
        paste(QStringLiteral("Hello"));
        if (c.typedThere) {
            EXPECT_EQ(workspace.activated, QList<quint64>{editor.window});
            EXPECT_EQ(keys.typed, QStringList{QStringLiteral("Hello ")});
            EXPECT_TRUE(pasteboard.owned.isEmpty());
        } else {
            EXPECT_TRUE(keys.typed.isEmpty());
            EXPECT_TRUE(keys.pastes.isEmpty());
            EXPECT_EQ(pasteboard.text(), QStringLiteral("Hello "));
            // Said as every text left for a paste by hand is, after why it was not typed.
            EXPECT_EQ(notes.currentTitle(), QStringLiteral("Quelvox’s window had the focus, so nothing was typed. "
                                                           "Text copied to clipboard (paste manually with Ctrl+V)"));
            EXPECT_EQ(notes.currentType(), NotificationType::warning);
        }
    }
}

// Where the desktop says that no program has the keyboard (the user clicked the empty desktop), keys
// would go nowhere: the text waits on the clipboard with a note, and the user's clipboard comes back
// after they pasted it. Where the desktop cannot tell, the text is typed as before.
TEST_F(CursorPasterTest, WithNoProgramFocusedTheTextWaitsOnTheClipboard) {
    struct Case {
        const char* name;
        bool nobodyFocused;
        bool typed;
    };
    const Case cases[] = {
        {"the desktop says nobody has the focus", true, false},
        {"the desktop cannot tell", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys.typed.clear();
        pasteboard.owned.clear();
        pasteboard.foreign = {Pasteboard::Read::Status::ok, userClipboard(), 0};
        notes.showNotification(QStringLiteral("earlier"), NotificationType::info, 1);
        workspace.frontmost.reset();
        workspace.nobodyFocused = c.nobodyFocused;
        CursorPaster::clearCachedContext();
        paste(QStringLiteral("Hello"));
        if (c.typed) {
            EXPECT_EQ(keys.typed, QStringList{QStringLiteral("Hello ")});
            EXPECT_TRUE(pasteboard.owned.isEmpty());
            continue;
        }
        EXPECT_TRUE(keys.typed.isEmpty());
        EXPECT_TRUE(keys.pastes.isEmpty());
        EXPECT_EQ(pasteboard.text(), QStringLiteral("Hello "));
        EXPECT_EQ(notes.currentTitle(), QStringLiteral("No program had the keyboard focus, so nothing was typed. "
                                                       "Text copied to clipboard (paste manually with Ctrl+V)"));
        EXPECT_EQ(notes.currentType(), NotificationType::warning);
        clock.advanceSeconds(5);
        pasteboard.serve();  // the user pastes it
        clock.advanceSeconds(CursorPaster::kRestoreDelaySeconds);
        ASSERT_EQ(pasteboard.owned.size(), 2) << "the dictation, then the user's clipboard given back";
        EXPECT_EQ(pasteboard.owned.last(), userClipboard());
    }
}

// A text left on the clipboard for the user to paste by hand takes the user's clipboard only for as long
// as it must: theirs comes back a moment after they pasted the text, or after a minute without a paste,
// and nothing comes back over something they copied meanwhile.
TEST_F(CursorPasterTest, TheUsersClipboardComesBackAfterTheyPastedWhatWasLeftForThem) {
    struct Case {
        const char* name;
        std::optional<double> pastedAt;
        std::optional<double> copiedAt;
        double restoredAt;  // 0: never
    };
    const Case cases[] = {
        {"pasted after 10 s: back a second later", 10.0, std::nullopt, 11.0},
        {"never pasted: back after a minute", std::nullopt, std::nullopt, CursorPaster::kHandOffRestoreSeconds},
        {"something else copied: that stays", std::nullopt, 5.0, 0},
    };
    keys.outcome = KeySynthesizer::Outcome::modifiersHeld;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard.owned.clear();
        pasteboard.foreign = {Pasteboard::Read::Status::ok, userClipboard(), 0};
        paste(QStringLiteral("Dictated"));
        ASSERT_EQ(pasteboard.text(), QStringLiteral("Dictated "));
        double now = 0;
        const auto advanceTo = [&](double moment) {
            clock.advance(Clock::seconds(moment) - Clock::seconds(now));
            now = moment;
        };
        if (c.pastedAt) {
            advanceTo(*c.pastedAt);
            pasteboard.serve();
        }
        if (c.copiedAt) {
            advanceTo(*c.copiedAt);
            pasteboard.copyElsewhere({PasteboardText::item(QStringLiteral("UTF8_STRING"), "copied meanwhile")});
        }
        if (c.restoredAt > 0) {
            advanceTo(c.restoredAt - 0.01);
            EXPECT_EQ(pasteboard.text(), QStringLiteral("Dictated ")) << "given back too early";
            advanceTo(c.restoredAt);
            ASSERT_EQ(pasteboard.owned.size(), 2) << "the dictation, then the user's clipboard given back";
            EXPECT_EQ(pasteboard.owned.last(), userClipboard());
        } else {
            advanceTo(2 * CursorPaster::kHandOffRestoreSeconds);
            EXPECT_EQ(pasteboard.text(), QStringLiteral("copied meanwhile"));
        }
        clock.advanceSeconds(2 * CursorPaster::kHandOffRestoreSeconds);
    }
}

TEST_F(CursorPasterTest, AnyLineFeedGoesThroughTheClipboardWithHtml) {
    pasteboard.foreign = {Pasteboard::Read::Status::ok, userClipboard(), 0};
    paste(QStringLiteral("if a<b\nthen"));
    EXPECT_TRUE(keys.typed.isEmpty());
    EXPECT_EQ(keys.pastes, QList<Keys>{Keys::controlV});
    ASSERT_EQ(pasteboard.owned.size(), 1);
    const PasteboardContent& ours = pasteboard.owned.first();
    EXPECT_EQ(PasteboardText::plainText(ours), QStringLiteral("if a<b\nthen "));
    const auto html = std::find_if(
        ours.begin(), ours.end(), [](const PasteboardItem& item) { return item.target == QLatin1String("text/html"); });
    ASSERT_NE(html, ours.end());
    EXPECT_EQ(html->data, QByteArray("<meta charset='utf-8'><span style='white-space:pre-wrap'>if a&lt;b<br>then "
                                     "</span>"));
}

// Keys whose program cannot read our clipboard (a Wayland desktop's own program, reached by a virtual
// keyboard, while the clipboard is XWayland's): a line feed or the clipboard setting would paste nothing
// and then restore the old content over the text; the text is typed instead and the clipboard left alone.
TEST_F(CursorPasterTest, WhereTheClipboardDoesNotReachTheProgramTheTextIsTyped) {
    keys.clipboardReaches = false;
    pasteboard.foreign = {Pasteboard::Read::Status::ok, userClipboard(), 0};
    paste(QStringLiteral("if a<b\nthen"));
    useClipboard();
    paste(QStringLiteral("more"));
    EXPECT_EQ(keys.typed, (QStringList{QStringLiteral("if a<b\nthen "), QStringLiteral("more ")}));
    EXPECT_TRUE(keys.pastes.isEmpty());
    EXPECT_TRUE(pasteboard.owned.isEmpty());
}

TEST_F(CursorPasterTest, TerminalsGetCtrlShiftV) {
    useClipboard();
    workspace.frontmost =
        FakeApplicationWorkspace::app(QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"));
    paste(QStringLiteral("ls -la"), std::nullopt);
    workspace.frontmost = FakeApplicationWorkspace::app(QStringLiteral("XTerm"), QStringLiteral("XTerm"));
    paste(QStringLiteral("pwd"), std::nullopt);
    workspace.frontmost = FakeApplicationWorkspace::app(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text"));
    paste(QStringLiteral("notes"), std::nullopt);
    EXPECT_EQ(keys.pastes, (QList<Keys>{Keys::controlShiftV, Keys::controlShiftV, Keys::controlV}));
}

// Keys that cannot go out, or that would not reach the program in front (a native program of a Wayland
// desktop, which XTest never reaches): the text waits on the clipboard, with the note that says why.
TEST_F(CursorPasterTest, WhenKeysCannotGoOutTheTextWaitsOnTheClipboard) {
    using Reach = KeySynthesizer::Reach;
    enum class Front { x11Program, waylandProgram, unknown };
    struct Case {
        const char* name;
        bool available;
        Reach reach;
        Front front;
        KeySynthesizer::Outcome outcome;
        bool viaClipboard;
        QString note;
        double seconds;
    };
    const Case cases[] = {
        {"no XTest: not trusted", false, Reach::everyProgram, Front::x11Program, KeySynthesizer::Outcome::unavailable,
         false, CursorPaster::kNotTrustedNote, 5},
        {"a modifier held while typing", true, Reach::everyProgram, Front::x11Program,
         KeySynthesizer::Outcome::modifiersHeld, false, CursorPaster::kCopiedNote, 3},
        {"a modifier held before Ctrl+V", true, Reach::everyProgram, Front::x11Program,
         KeySynthesizer::Outcome::modifiersHeld, true, CursorPaster::kCopiedNote, 3},
        {"a Wayland program in front", true, Reach::x11Programs, Front::unknown, KeySynthesizer::Outcome::sent, false,
         CursorPaster::kCopiedNote, 3},
        {"a Wayland program the desktop names in front", true, Reach::x11Programs, Front::waylandProgram,
         KeySynthesizer::Outcome::sent, false, CursorPaster::kCopiedNote, 3},
        {"a Wayland program in front, clipboard paste chosen", true, Reach::x11Programs, Front::unknown,
         KeySynthesizer::Outcome::sent, true, CursorPaster::kCopiedNote, 3},
        {"a Wayland desktop without XWayland", false, Reach::x11Programs, Front::unknown,
         KeySynthesizer::Outcome::unavailable, false, CursorPaster::kCopiedNote, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard.owned.clear();
        pasteboard.foreign = {Pasteboard::Read::Status::ok, userClipboard(), 0};
        defaults.setBool(QStringLiteral("UseClipboardPaste"), c.viaClipboard);
        keys.available = c.available;
        keys.reaches = c.reach;
        keys.outcome = c.outcome;
        workspace.frontmost = std::nullopt;
        if (c.front != Front::unknown) {
            workspace.frontmost =
                FakeApplicationWorkspace::app(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), kPid);
        }
        if (c.front == Front::waylandProgram) {
            workspace.frontmost->window = 0;
            workspace.frontmost->compositorWindow = 7;
        }
        captureField(QString(), 0);
        paste(QStringLiteral("Hello"));
        EXPECT_EQ(pasteboard.text(), QStringLiteral("Hello "));
        EXPECT_TRUE(keys.typed.isEmpty());
        EXPECT_TRUE(keys.pastes.isEmpty());
        EXPECT_EQ(notes.currentTitle(), c.note);
        EXPECT_EQ(notes.currentType(), NotificationType::warning);
        clock.advanceSeconds(c.seconds - 0.01);
        EXPECT_TRUE(notes.isVisible());
        clock.advanceSeconds(CursorPaster::kRestoreWithoutRequestSeconds);
        EXPECT_FALSE(notes.isVisible());
        EXPECT_EQ(pasteboard.text(), QStringLiteral("Hello "));  // nothing restored over it
        EXPECT_EQ(tracker.lastPastedText(), std::nullopt);       // nor tracked
    }
}

// On a Wayland desktop an X11 program in front gets its keys through XTest as before.
TEST_F(CursorPasterTest, AnX11ProgramOnAWaylandDesktopStillGetsKeys) {
    keys.reaches = KeySynthesizer::Reach::x11Programs;
    captureField(QString(), 0);
    paste(QStringLiteral("Hello"));
    EXPECT_EQ(keys.typed, QStringList{QStringLiteral("Hello ")});
    EXPECT_FALSE(notes.isVisible());
}

TEST_F(CursorPasterTest, TheClipboardComesBackOnceTheProgramTookTheText) {
    struct Case {
        const char* name;
        std::optional<double> requestAt;  // when the program asks for our text
        double restoredAt;
        bool askedWithTheKeys = false;  // before the keys' press is even reported done
    };
    const Case cases[] = {
        {"asked with the keys: back after the second", std::nullopt, 1.0, true},
        {"asked at once: back after the second", 0.3, 1.0},
        {"a slow program: back once it asked", 2.5, 2.5},
        {"never asked: back after five seconds", std::nullopt, 5.0},
    };
    useClipboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard.foreign = {Pasteboard::Read::Status::ok, userClipboard(), 0};
        pasteboard.owned.clear();
        keys.whilePasting = c.askedWithTheKeys ? std::function<void()>([this] { pasteboard.serve(); }) : nullptr;
        paste(QStringLiteral("dictated"));
        ASSERT_EQ(pasteboard.owned.size(), 1);
        double now = 0;
        const auto advanceTo = [&](double moment) {
            clock.advance(Clock::seconds(moment) - Clock::seconds(now));  // no rounding drift
            now = moment;
        };
        if (c.requestAt) {
            advanceTo(*c.requestAt);
            pasteboard.serve();
        }
        if (c.restoredAt > now) {
            advanceTo(c.restoredAt - 0.01);
            EXPECT_EQ(pasteboard.owned.size(), 1) << "restored too early";
            advanceTo(c.restoredAt);
        }
        ASSERT_EQ(pasteboard.owned.size(), 2);
        EXPECT_EQ(pasteboard.owned.last(), userClipboard());
        clock.advanceSeconds(10);
    }
}

TEST_F(CursorPasterTest, AUserCopyAfterThePasteStays) {
    useClipboard();
    pasteboard.foreign = {Pasteboard::Read::Status::ok, userClipboard(), 0};
    paste(QStringLiteral("dictated"));
    clock.advanceSeconds(0.5);
    pasteboard.copyElsewhere({PasteboardText::item(QStringLiteral("UTF8_STRING"), "copied later")});
    clock.advanceSeconds(10);
    EXPECT_EQ(pasteboard.owned.size(), 1);
    EXPECT_EQ(pasteboard.text(), QStringLiteral("copied later"));
}

TEST_F(CursorPasterTest, QuickPastesGiveBackWhatTheUserHadBeforeTheFirst) {
    useClipboard();
    pasteboard.foreign = {Pasteboard::Read::Status::ok, userClipboard(), 0};
    paste(QStringLiteral("first"));
    clock.advanceSeconds(0.5);
    paste(QStringLiteral("second"));
    pasteboard.serve();
    clock.advanceSeconds(10);
    ASSERT_EQ(pasteboard.owned.size(), 3);
    EXPECT_EQ(PasteboardText::plainText(pasteboard.owned.at(1)), QStringLiteral("second "));
    EXPECT_EQ(pasteboard.owned.last(), userClipboard());
    // The series is over: a later paste saves afresh.
    pasteboard.copyElsewhere({PasteboardText::item(QStringLiteral("UTF8_STRING"), "newer")});
    paste(QStringLiteral("third"));
    clock.advanceSeconds(10);
    EXPECT_EQ(pasteboard.text(), QStringLiteral("newer"));
}

TEST_F(CursorPasterTest, AClipboardThatCannotBeSavedIsLeftAloneWhenTheTextCanBeTyped) {
    useClipboard();
    for (const auto status : {Pasteboard::Read::Status::timedOut, Pasteboard::Read::Status::tooLarge}) {
        keys.typed.clear();
        pasteboard.foreign = {status, {}, 0};
        paste(QStringLiteral("one line"));
        EXPECT_EQ(keys.typed, QStringList{QStringLiteral("one line ")});
        EXPECT_TRUE(pasteboard.owned.isEmpty());
    }
    // Lines must be pasted; what was read in time comes back.
    const PasteboardContent partial{PasteboardText::item(QStringLiteral("UTF8_STRING"), "partly")};
    pasteboard.foreign = {Pasteboard::Read::Status::timedOut, partial, 0};
    paste(QStringLiteral("two\nlines"));
    pasteboard.serve();
    clock.advanceSeconds(10);
    ASSERT_EQ(pasteboard.owned.size(), 2);
    EXPECT_EQ(pasteboard.owned.last(), partial);
}

TEST_F(CursorPasterTest, AnEmptyClipboardKeepsTheDictation) {
    useClipboard();
    paste(QStringLiteral("kept"));
    pasteboard.serve();
    clock.advanceSeconds(10);
    EXPECT_EQ(pasteboard.owned.size(), 1);
    EXPECT_EQ(pasteboard.text(), QStringLiteral("kept "));
}

TEST_F(CursorPasterTest, PastesRunInTheOrderAsked) {
    CursorPaster::pasteAtCursor(QStringLiteral("one"), std::nullopt);
    CursorPaster::pasteAtCursor(QStringLiteral("two"), std::nullopt);
    CursorPaster::pasteAtCursor(QStringLiteral("three"), std::nullopt);
    FakeClock::flushQueuedWork();
    EXPECT_EQ(keys.typed, (QStringList{QStringLiteral("one "), QStringLiteral("two "), QStringLiteral("three ")}));
}

}  // namespace
