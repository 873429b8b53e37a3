// Dictations on KDE Plasma 5.27 as Debian 12 ships it, headless: KWin with its own shortcut daemon, the
// real xdg-desktop-portal with KDE's back-end, a native Wayland Qt program in front, Quelvox as the
// desktop's user. The user's keys come from KWin's fake input (qv-fake-keys), the speech from the
// session's microphone at the pace of speaking. The words must arrive whole in the program, through the
// desktop's RemoteDesktop portal, with the user's clipboard left as it was; where the desktop's keys
// still hold modifiers when the words go out, none of them may be lost.
#include "DesktopUserProgram.h"
#include "HeldKeyDictation.h"
#include "support/Eventually.h"
#include "support/FliteSpeech.h"
#include "support/PacedMicrophone.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"
#include "support/WaylandSession.h"
#include "support/WordErrorRate.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");
const QByteArray kUsersCopy = "what the user copied";
// KDE's own command shortcut for "quelvox --dictate toggle", as the README tells Plasma's users to add.
const QString kCommandKey = QStringLiteral("Ctrl+Alt+G");
// How long the user keeps Ctrl+Alt down after the words begin to go out (typing them takes 140–300 ms).
constexpr auto kModifiersHeldAfter = 300ms;

class KdeDictationEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (!WaylandSession::kwinInstalled(&why)) {
            GTEST_SKIP() << "no KDE Plasma here: " << why.toStdString();
        }
        session = std::make_unique<WaylandSession>(WaylandSession::Options{
            .compositor = WaylandSession::Compositor::kwin,
            .kwinCommandShortcuts = {{kCommandKey, program + QStringLiteral(" --dictate toggle")}},
            .sound = true});
        ASSERT_TRUE(session->isReady()) << session->problem().toStdString();
        spoken = fliteSpeech(kSentence, home.path());
        ASSERT_GT(spoken.size(), 16000U * 2);
        microphone = std::make_unique<PacedMicrophone>(session->micFifo().toStdString());
        ASSERT_TRUE(microphone->isOpen());
        // What the user had copied, on the desktop's own clipboard.
        session->runAsUser(QStringLiteral("wl-copy"), {QStringLiteral("--type"), QStringLiteral("text/plain")},
                           kUsersCopy);
    }

    QuelvoxProcess::Options asTheDesktopsUser() {
        return {.environment = session->environment(),
                .wrapper = session->asUser(),
                .beforeStart = [this] { session->giveToUser(home.path()); },
                .program = program};
    }

    // Keys of the user's keyboard, in order: a code down (positive) or up (negative).
    void keys(std::initializer_list<int> codes) {
        for (const int code : codes) {
            ASSERT_TRUE(session->key(code < 0 ? -code : code, code > 0)) << session->problem().toStdString();
        }
    }

    // Keeps Ctrl+Alt down until the words go out and `kModifiersHeldAfter` longer, then lets go of them.
    void holdModifiersWhileTheWordsGoOut(QuelvoxProcess& quelvox, qsizetype from) {
        EXPECT_TRUE(quelvox.logged(QStringLiteral("Paste begun"), 60s, from)) << quelvox.output().toStdString();
        const QDeadlineTimer held(kModifiersHeldAfter);
        while (!held.hasExpired()) {
            quelvox.pump(std::chrono::milliseconds(held.remainingTime()));
        }
        keys({-KEY_LEFTALT, -KEY_LEFTCTRL});
    }

    // Quelvox up, its route as expected, and the user's program focused with its line field.
    void startInto(QuelvoxProcess& quelvox, QvTarget& target) {
        ASSERT_TRUE(target.isRunning());
        ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"), 60s)) << quelvox.output().toStdString();
        ASSERT_TRUE(session->focusTarget(target)) << quelvox.output().toStdString();
    }

    // The history's one entry, and the program's line field holding it whole (with the trailing space).
    void expectTheWordsWhole(QuelvoxProcess& quelvox, QvTarget& target) {
        const auto entry = HeldKeyDictation::awaitEntry(quelvox, QuelvoxProcess::storeOf(home));
        EXPECT_EQ(entry.entries, 1U) << quelvox.output().toStdString();
        ASSERT_EQ(entry.status, QStringLiteral("complete")) << quelvox.output().toStdString();
        EXPECT_LT(WordErrorRate::of(kSentence, entry.text), 0.15) << entry.text.toStdString();
        const QString expected = entry.text + QLatin1Char(' ');
        QString field;
        const QDeadlineTimer typing(20s);
        while ((field = target.text(QStringLiteral("line"))).compare(expected, Qt::CaseInsensitive) != 0 &&
               !typing.hasExpired()) {
            quelvox.pump(100ms);
        }
        EXPECT_EQ(field.toLower(), expected.toLower()) << quelvox.output().toStdString();
        EXPECT_TRUE(quelvox.logged(QStringLiteral("Typing at the cursor: keys (the desktop’s remote control")));
        EXPECT_TRUE(quelvox.logged(QStringLiteral("Paste: typed")));
        EXPECT_EQ(session->runAsUser(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")}), kUsersCopy)
            << "the user's clipboard is left alone";
    }

    QTemporaryDir programs;
    const QString program = DesktopUserProgram::in(programs.path());
    std::unique_ptr<WaylandSession> session;
    QTemporaryDir home;
    std::vector<std::int16_t> spoken;
    std::unique_ptr<PacedMicrophone> microphone;
};

// Plasma cannot bind Right Control alone: Quelvox asks its portal for Ctrl+Alt+D with the session, reads
// back what KDE bound, and says so. Held while speaking (KDE repeats the press with the key repeat), the
// combination records; let go of its letter (KDE then reports the shortcut up), with Ctrl+Alt still down
// while the words go out, they arrive whole.
TEST_F(KdeDictationEndToEndTest, ThePortalBindsQuelvoxsShortcutAndTheHeldCombinationDictates) {
    QvTarget target(session->waylandTarget());
    QuelvoxProcess quelvox(home, asTheDesktopsUser());
    ASSERT_NO_FATAL_FAILURE(startInto(quelvox, target));
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Hotkey: desktop shortcut (Plasma)"), 30s))
        << quelvox.output().toStdString();
    EXPECT_TRUE(quelvox.logged(QStringLiteral("the desktop bound: cancel=(no key), dictate=Ctrl+Alt+D")))
        << quelvox.output().toStdString();

    ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(
        quelvox, *microphone, spoken,
        [&] {
            keys({KEY_LEFTCTRL, KEY_LEFTALT, KEY_D});
        },
        [&] {
            // The letter comes up first, which ends the shortcut; the fingers stay on Ctrl+Alt a while.
            const qsizetype before = quelvox.output().size();
            keys({-KEY_D});
            holdModifiersWhileTheWordsGoOut(quelvox, before);
        }));
    expectTheWordsWhole(quelvox, target);
    EXPECT_FALSE(quelvox.logged(QStringLiteral("reports no key releases"), 0ms)) << "KDE's repeats are one held key";
}

// KDE runs a command shortcut on the key's press, so the user's fingers are still on Ctrl+Alt when the
// words go out: they must not combine with the letters (which lost the first words and ran the shortcut
// again when they did).
TEST_F(KdeDictationEndToEndTest, ACommandShortcutTappedWithCtrlAltHeldAfterItDeliversTheWholeText) {
    QvTarget target(session->waylandTarget());
    QuelvoxProcess quelvox(home, asTheDesktopsUser());
    ASSERT_NO_FATAL_FAILURE(startInto(quelvox, target));

    ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(
        quelvox, *microphone, spoken,
        [&] {
            keys({KEY_LEFTCTRL, KEY_LEFTALT, KEY_G, -KEY_G, -KEY_LEFTALT, -KEY_LEFTCTRL});
        },
        [&] {
            const qsizetype before = quelvox.output().size();
            keys({KEY_LEFTCTRL, KEY_LEFTALT, KEY_G, -KEY_G});
            holdModifiersWhileTheWordsGoOut(quelvox, before);
        }));
    expectTheWordsWhole(quelvox, target);
    EXPECT_EQ(quelvox.output().count("Paste begun"), 1) << "the typed letters ran no shortcut";
}

}  // namespace
