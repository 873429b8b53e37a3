#include "PasterServices.h"
#include "platform/desktop/PermissionChecks.h"
#include "platform/desktop/portal/PortalKeySynthesizer.h"
#include "platform/desktop/portal/RemoteDesktopSession.h"
#include "support/Eventually.h"
#include "support/FakeGlobalInput.h"
#include "support/FakePortalBackend.h"
#include "support/PortalSession.h"
#include "support/QtPrinters.h"

#include <QTest>

#include <gtest/gtest.h>

// Typing at the cursor on a desktop that takes keys through its RemoteDesktop portal (GNOME, KDE): the
// real xdg-desktop-portal with a desktop back-end the test drives, and the paste as the application
// runs it. What the desktop receives is the keysyms of the text; what it cannot type goes by the
// clipboard; a desktop that says no leaves the text on the clipboard with the note until the user allows
// the keys on being asked again.

namespace {

using Key = FakePortalBackend::Key;
constexpr qint64 kTypingPid = 4242;
constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kShiftL = 0xffe1;
constexpr std::uint32_t kReturn = 0xff0d;

// Each keysym pressed and let go.
QList<Key> typed(const QList<std::uint32_t>& keysyms) {
    QList<Key> keys;
    for (const std::uint32_t keysym : keysyms) {
        keys << Key{keysym, true} << Key{keysym, false};
    }
    return keys;
}

QList<Key> typed(const QString& latin1) {
    QList<std::uint32_t> keysyms;
    for (const QChar c : latin1) {
        keysyms << c.unicode();
    }
    return typed(keysyms);
}

// The releases of every modifier that go before each operation's keys while nothing tells whether the
// user holds one.
QList<Key> released() {
    QList<Key> keys;
    for (const std::uint32_t keysym : PortalKeySynthesizer::modifierKeysyms()) {
        keys << Key{keysym, false};
    }
    return keys;
}

QList<Key> controlV(bool shift) {
    QList<Key> keys{{kControlL, true}};
    if (shift) {
        keys << Key{kShiftL, true};
    }
    keys << Key{'v', true} << Key{'v', false};
    if (shift) {
        keys << Key{kShiftL, false};
    }
    keys << Key{kControlL, false};
    return keys;
}

QString describe(const QList<Key>& keys) {
    QStringList parts;
    for (const Key& key : keys) {
        parts << QStringLiteral("%1%2").arg(QChar(key.pressed ? u'+' : u'-')).arg(key.keysym, 0, 16);
    }
    return parts.join(u' ');
}

// What the keys report, once they have gone out (the portal's keys need the event loop running).
KeySynthesizer::Outcome outcomeOf(QFuture<KeySynthesizer::Outcome> future) {
    if (!eventually([&] { return future.isFinished(); })) {
        return KeySynthesizer::Outcome::modifiersHeld;  // never reported: not an outcome any case expects
    }
    return future.result();
}

class PortalTypingTest : public ::testing::Test, protected PasterServices {
protected:
    PortalTypingTest() {
        defaults.registerDefaults(
            {{QStringLiteral("AppendTrailingSpace"), false}, {QStringLiteral("AutoLearnCorrections"), false}});
        workspace.frontmost =
            FakeApplicationWorkspace::app(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), kTypingPid);
    }

    void SetUp() override { ASSERT_TRUE(portal.isReady()) << portal.problem().toStdString(); }

    // The keys as the application makes them on this desktop: the portal's version as it reports it, and
    // a keymap of printable ASCII.
    void startKeys(std::optional<uint> version = std::nullopt, GlobalInput* heldKeys = nullptr) {
        QDBusConnection bus = portal.clientBus();
        std::optional<uint> offered;
        // The portal answers within its bound unless a loaded machine starves it: asked again then.
        ASSERT_TRUE(eventually([&] { return (offered = RemoteDesktopSession::offeredVersion(bus)).has_value(); }))
            << "the portal offers no remote keyboard";
        keys = std::make_unique<PortalKeySynthesizer>(bus, defaults, version.value_or(*offered),
                                                      PortalKeySynthesizer::isPrintableAscii, heldKeys);
        installPaster(*keys);
    }

    // Pastes and waits until the paster is done with it.
    void paste(const QString& text) {
        CursorPaster::pasteAtCursor(text, workspace.frontmost->bundleID);
        ASSERT_TRUE(eventually([] { return !CursorPaster::isBusy(); })) << "the paste never finished";
    }

    PortalSession portal;
    std::unique_ptr<PortalKeySynthesizer> keys;
};

TEST_F(PortalTypingTest, TheTextArrivesAsKeysymsInOneSessionTheUserAllowedOnce) {
    startKeys();
    paste(QStringLiteral("Hi, (A+b)=c ~ 42!"));
    paste(QStringLiteral("Again"));
    FakePortalBackend& desktop = portal.backend();
    EXPECT_EQ(desktop.remoteSessionsCreated, 1) << "each session makes the desktop ask the user";
    ASSERT_EQ(desktop.deviceSelections.size(), 1);
    EXPECT_EQ(desktop.deviceSelections.first().value(QStringLiteral("types")).toUInt(), 1U) << "the keyboard only";
    EXPECT_EQ(describe(desktop.keys), describe(released() + typed(QStringLiteral("Hi, (A+b)=c ~ 42!")) + released() +
                                               typed(QStringLiteral("Again"))));
    EXPECT_EQ(desktop.keycodes, 0);
    EXPECT_TRUE(pasteboard.owned.isEmpty()) << "typed texts leave the clipboard alone";
    EXPECT_FALSE(notes.isVisible());
}

// A line break is the Return key, as the user types it; the paste keys hold no modifier afterwards.
TEST_F(PortalTypingTest, LineBreaksAndThePasteKeys) {
    startKeys();
    ASSERT_EQ(outcomeOf(keys->typeText(QStringLiteral("a\nb"))), KeySynthesizer::Outcome::sent);
    ASSERT_EQ(outcomeOf(keys->pressPaste(KeySynthesizer::PasteKeys::controlV)), KeySynthesizer::Outcome::sent);
    ASSERT_EQ(outcomeOf(keys->pressPaste(KeySynthesizer::PasteKeys::controlShiftV)), KeySynthesizer::Outcome::sent);
    const QList<Key> expected =
        released() + typed({'a', kReturn, 'b'}) + released() + controlV(false) + released() + controlV(true);
    EXPECT_TRUE(eventually([&] { return portal.backend().keys.size() >= expected.size(); }));
    EXPECT_EQ(describe(portal.backend().keys), describe(expected));
}

// The desktop looks keysyms up in its keymap and drops those it lacks: a text with any of them goes
// whole by the clipboard and Ctrl+V (Ctrl+Shift+V in a terminal), and nothing of it as keys.
TEST_F(PortalTypingTest, TextsWithCharactersOutsideTheKeymapArePasted) {
    struct Case {
        const char* name;
        QString text;
        QString program;
        bool terminal;
    };
    const Case cases[] = {
        {"umlauts", QStringLiteral("Grüße aus Köln"), QStringLiteral("org.gnome.TextEditor"), false},
        {"other scripts and emoji", QStringLiteral("日本語 😀"), QStringLiteral("org.kde.kate"), false},
        {"a combining mark", QStringLiteral("cafe\u0301"), QStringLiteral("org.gnome.Terminal"), true},
        {"typographic quotes in a terminal", QStringLiteral("say “hi”"), QStringLiteral("org.kde.konsole"), true},
    };
    startKeys();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portal.backend().keys.clear();
        pasteboard.owned.clear();
        workspace.frontmost = FakeApplicationWorkspace::app(c.program, c.program, kTypingPid);
        EXPECT_FALSE(keys->canType(c.text));
        EXPECT_EQ(outcomeOf(keys->typeText(c.text)), KeySynthesizer::Outcome::unavailable) << "nothing goes half-typed";
        paste(c.text);
        ASSERT_EQ(pasteboard.owned.size(), 1);
        EXPECT_EQ(PasteboardText::plainText(pasteboard.owned.first()), c.text);
        const QList<Key> expected = released() + controlV(c.terminal);
        EXPECT_TRUE(eventually([&] { return portal.backend().keys.size() >= expected.size(); }));
        EXPECT_EQ(describe(portal.backend().keys), describe(expected));
        EXPECT_FALSE(notes.isVisible());
    }
}

// The keys join the modifiers the user still holds (on Plasma, letters after Ctrl+Alt+D arrived as
// Ctrl+Alt+letter). Where the global input knows them held, the keys wait until they come up, and after
// a second send nothing: the text goes whole to the clipboard with the note, never half-typed. Where it
// does not know, every modifier's release goes first.
TEST_F(PortalTypingTest, ModifiersTheUserHoldsAreWaitedForOrLetGoOfBeforeTheText) {
    using Modifiers = GlobalInput::Modifiers;
    struct Case {
        const char* name;
        Modifiers before;
        std::optional<Modifiers> after;  // what they turn to, 200 ms after the paste began
        QList<Key> keys;
        bool onClipboard;
    };
    const Case cases[] = {
        {"known up", Modifiers::up, std::nullopt, typed(QStringLiteral("Hello")), false},
        {"not known", Modifiers::unknown, std::nullopt, released() + typed(QStringLiteral("Hello")), false},
        {"held, then let go", Modifiers::held, Modifiers::up, typed(QStringLiteral("Hello")), false},
        {"held, then the shortcut came up and nothing more is known", Modifiers::held, Modifiers::unknown,
         released() + typed(QStringLiteral("Hello")), false},
        {"held for good", Modifiers::held, std::nullopt, {}, true},
    };
    FakeGlobalInput heldKeys;
    startKeys(std::nullopt, &heldKeys);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portal.backend().keys.clear();
        pasteboard.owned.clear();
        notes.dismiss();
        heldKeys.setHeldModifiers(c.before);
        const int listeners = heldKeys.modifierListeners();
        CursorPaster::pasteAtCursor(QStringLiteral("Hello"), workspace.frontmost->bundleID);
        if (c.after) {
            ASSERT_TRUE(eventually([&] { return heldKeys.modifierListeners() > listeners; }))
                << "the typing never waited for the keys to come up";
            EXPECT_TRUE(portal.backend().keys.isEmpty()) << "nothing goes out while the modifiers are held";
            heldKeys.setHeldModifiers(*c.after);
        }
        ASSERT_TRUE(eventually([] { return !CursorPaster::isBusy(); })) << "the paste never finished";
        EXPECT_TRUE(eventually([&] { return portal.backend().keys.size() >= c.keys.size(); }));
        EXPECT_EQ(describe(portal.backend().keys), describe(c.keys));
        if (c.onClipboard) {
            ASSERT_EQ(pasteboard.owned.size(), 1);
            EXPECT_EQ(PasteboardText::plainText(pasteboard.owned.first()), QStringLiteral("Hello"));
            EXPECT_EQ(notes.currentTitle(), CursorPaster::kCopiedNote);
        } else {
            EXPECT_TRUE(pasteboard.owned.isEmpty());
        }
    }
}

// The user says no in the desktop's dialog, or later stops the session from the desktop: the text waits
// on the clipboard with the note that points to the permission, and no dictation asks the user again.
TEST_F(PortalTypingTest, ARefusedOrEndedSessionLeavesTheTextOnTheClipboard) {
    FakePortalBackend& desktop = portal.backend();
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "ended by the desktop");
        desktop.startResponse = refused ? 1 : 0;
        desktop.keys.clear();
        pasteboard.owned.clear();
        startKeys();
        const int sessionsBefore = desktop.remoteSessionsCreated;
        if (!refused) {
            paste(QStringLiteral("first"));
            ASSERT_EQ(desktop.keys.size(), released().size() + 10);
            desktop.closeRemoteSession();
            ASSERT_TRUE(eventually([&] { return keys->session()->state() == RemoteDesktopSession::State::ended; }));
            desktop.keys.clear();
        }
        for (const QString& text : {QStringLiteral("Hello there"), QStringLiteral("Grüße")}) {
            paste(text);
            EXPECT_EQ(pasteboard.text(), text);
            EXPECT_EQ(notes.currentTitle(), CursorPaster::kNotTrustedNote);
            EXPECT_TRUE(notes.isVisible());
        }
        EXPECT_TRUE(desktop.keys.isEmpty());
        EXPECT_EQ(desktop.remoteSessionsCreated, sessionsBefore + 1) << "dictations ask once";
        EXPECT_TRUE(keys->wasRefused());
        EXPECT_EQ(PermissionChecks::accessibility({*keys, QStringLiteral("no-such-connection")}).missing,
                  (QList{PermissionChecks::Reason::typingRefused, PermissionChecks::Reason::noAccessibilityBus}));
        clock.advanceSeconds(CursorPaster::kRestoreWithoutRequestSeconds + 1);
        EXPECT_EQ(pasteboard.text(), QStringLiteral("Grüße")) << "nothing restored over the dictation";
    }
}

// Refused, the keys are asked for again from the permissions (the card's button): each time a new
// session whose start shows the desktop's dialog. Once the user allows it, the next dictation goes as
// keys, in the same run of Quelvox.
TEST_F(PortalTypingTest, ARefusedPermissionIsAskedForAgainAndUsedOnceAllowed) {
    FakePortalBackend& desktop = portal.backend();
    desktop.startResponse = 1;
    startKeys();
    paste(QStringLiteral("Hello there"));
    ASSERT_EQ(notes.currentTitle(), CursorPaster::kNotTrustedNote);
    ASSERT_EQ(desktop.remoteSessionsCreated, 1);
    const PermissionChecks::Desktop permissions{*keys, QStringLiteral("no-such-connection")};
    const auto refusedNow = [&] {
        return PermissionChecks::accessibility(permissions).missing.contains(PermissionChecks::Reason::typingRefused);
    };

    PermissionChecks::requestAccessibility(permissions);
    ASSERT_TRUE(eventually([&] {
        return desktop.remoteSessionsCreated == 2 && keys->session()->state() == RemoteDesktopSession::State::ended;
    }));
    EXPECT_TRUE(refusedNow()) << "refused again";

    desktop.startResponse = 0;
    PermissionChecks::requestAccessibility(permissions);
    ASSERT_TRUE(eventually([&] { return keys->isAvailable(); }));
    EXPECT_EQ(desktop.remoteSessionsCreated, 3);
    EXPECT_FALSE(refusedNow());
    EXPECT_FALSE(PermissionChecks::accessibility(permissions).missing.contains(PermissionChecks::Reason::noXTest));
    PermissionChecks::requestAccessibility(permissions);
    EXPECT_EQ(desktop.remoteSessionsCreated, 3) << "a granted session is not asked for again";

    pasteboard.owned.clear();
    paste(QStringLiteral("Hi there"));
    EXPECT_EQ(describe(desktop.keys), describe(released() + typed(QStringLiteral("Hi there"))));
    EXPECT_TRUE(pasteboard.owned.isEmpty());
}

// The desktop ends the session while the paste keys go out (Control is down): the text stays on the
// clipboard with the note, as the paste may not have happened.
TEST_F(PortalTypingTest, TheSessionEndingDuringThePasteKeysLeavesTheText) {
    portal.backend().closeAfterKeys = static_cast<int>(released().size()) + 1;
    startKeys();
    paste(QStringLiteral("Grüße"));
    EXPECT_EQ(pasteboard.text(), QStringLiteral("Grüße"));
    EXPECT_EQ(notes.currentTitle(), CursorPaster::kNotTrustedNote);
    EXPECT_EQ(keys->session()->state(), RemoteDesktopSession::State::ended);
    clock.advanceSeconds(CursorPaster::kRestoreWithoutRequestSeconds + 1);
    EXPECT_EQ(pasteboard.text(), QStringLiteral("Grüße"));
}

// The portal's own version decides whether the permission is kept: before version 2 it knows neither
// persist_mode nor restore_token, and a desktop may refuse options it does not know. (Debian 12's
// xdg-desktop-portal is version 1, so this is the route every user of it takes.)
TEST_F(PortalTypingTest, BeforeVersionTwoNoPermissionIsKeptOrShown) {
    defaults.setString(RemoteDesktopSession::kRestoreTokenKey, QStringLiteral("kept-from-elsewhere"));
    portal.backend().restoreTokenToGive = QStringLiteral("token-1");
    startKeys();
    paste(QStringLiteral("ok"));
    ASSERT_EQ(portal.backend().deviceSelections.size(), 1);
    const QVariantMap options = portal.backend().deviceSelections.first();
    EXPECT_FALSE(options.contains(QStringLiteral("persist_mode")));
    EXPECT_FALSE(options.contains(QStringLiteral("restore_token")));
    EXPECT_EQ(defaults.string(RemoteDesktopSession::kRestoreTokenKey), QStringLiteral("kept-from-elsewhere"));
}

// From version 2 on, the desktop hands out a token with the user's permission: kept in the settings for
// the next run (which shows it, so the desktop does not ask again), replaced by each new one, dropped
// when the user refuses. The portal here is version 1, which passes the token of Start's answer on but
// drops the options it does not know on the way to the desktop: what the client sends with
// SelectDevices is not seen by this back-end.
TEST_F(PortalTypingTest, AVersionTwoPortalsPermissionIsKeptForTheNextRun) {
    FakePortalBackend& desktop = portal.backend();
    desktop.remoteDesktopVersion = 2;
    for (const QString& token : {QStringLiteral("token-1"), QStringLiteral("token-2")}) {
        desktop.restoreTokenToGive = token;
        startKeys(2);
        paste(QStringLiteral("ok"));
        EXPECT_EQ(defaults.string(RemoteDesktopSession::kRestoreTokenKey), token);
        keys.reset();
    }
    desktop.startResponse = 1;
    startKeys(2);
    paste(QStringLiteral("ok"));
    EXPECT_FALSE(defaults.contains(RemoteDesktopSession::kRestoreTokenKey)) << "the permission it stood for is gone";
    EXPECT_EQ(notes.currentTitle(), CursorPaster::kNotTrustedNote);
}

// At quit the session closes: the desktop lets go of whatever our keyboard held.
TEST_F(PortalTypingTest, TheSessionClosesWithTheKeys) {
    startKeys();
    paste(QStringLiteral("ok"));
    ASSERT_EQ(portal.backend().remoteSessionsCreated, 1);
    keys.reset();
    EXPECT_TRUE(eventually([&] { return portal.backend().remoteSessionClosedByProgram(); }));
}

}  // namespace
