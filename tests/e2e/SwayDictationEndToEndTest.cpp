// A dictation on a Wayland desktop that shows no program every key: sway, whose own key bindings run
// "quelvox --dictate press" and "... release" for Right Control, as the README tells its users to set
// up. The key comes from a virtual keyboard on sway's seat, the speech from the session's microphone at
// the pace of speaking, and Quelvox runs as the desktop's user, as it must to take the desktop's commands;
// the text goes to a native Wayland program through Quelvox's own virtual keyboard.
#include "DesktopUserProgram.h"
#include "HeldKeyDictation.h"
#include "platform/desktop/wayland/WaylandPasteboard.h"
#include "support/Eventually.h"
#include "support/FliteSpeech.h"
#include "support/PacedMicrophone.h"
#include "support/ProcessWaits.h"
#include "support/QvTarget.h"
#include "support/WaylandSession.h"
#include "support/WordErrorRate.h"
#include "support/X11Windows.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");
// What the paster logs when the user's clipboard did not come within its bound and it typed instead.
const QString kTypedForTheClipboard = QStringLiteral("Paste: the clipboard could not be saved; typing instead");

QStringList bindings(const QString& quelvox) {
    return {QStringLiteral("bindsym --no-repeat Control_R exec %1 --dictate press").arg(quelvox),
            QStringLiteral("bindsym --release Control_R exec %1 --dictate release").arg(quelvox)};
}

class SwayDictationEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.isReady()) << session.problem().toStdString();
        spoken = fliteSpeech(kSentence, home.path());
        ASSERT_GT(spoken.size(), 16000U * 2);
        microphone = std::make_unique<PacedMicrophone>(session.micFifo().toStdString());
        ASSERT_TRUE(microphone->isOpen());
    }

    QuelvoxProcess::Options asTheDesktopsUser(const QTemporaryDir& userHome) {
        return {.environment = session.environment(),
                .wrapper = session.asUser(),
                .beforeStart = [this, &userHome] { session.giveToUser(userHome.path()); },
                .program = program};
    }

    // Holds Right Control on the seat while the sentence is spoken into the user's focused Wayland program
    // and waits for the words in the history and in the program's field; the field's text.
    QString dictateIntoTheFocusedProgram(QuelvoxProcess& quelvox, QvTarget& target, const QTemporaryDir& userHome) {
        [&] {
            ASSERT_TRUE(quelvox.logged(QStringLiteral("Hotkey: Quelvox command"))) << quelvox.output().toStdString();
            ASSERT_TRUE(target.isRunning());

            // A keyboard of its own holds the key until it goes, which lets go of the key.
            QProcess held;
            held.setProcessEnvironment(session.environment());
            ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(
                quelvox, *microphone, spoken,
                [&] {
                    // The user's program has the focus when the key goes down. Quelvox's own window comes up at
                    // start, and sway gives it the focus whenever XWayland gets to show it.
                    ASSERT_TRUE(eventually([&] { return session.showsWindowOf(quelvox.processId()); }));
                    // The user clicks into the field, as Quelvox's accessibility client sees it.
                    ASSERT_TRUE(session.focusTarget(target, QStringLiteral("editor")));
                    ASSERT_TRUE(target.focusWithin(QStringLiteral("line")));
                    held.start(QStringLiteral("wtype"), {QStringLiteral("-P"), QStringLiteral("Control_R"),
                                                         QStringLiteral("-s"), QStringLiteral("600000")});
                    ASSERT_TRUE(held.waitForStarted());
                },
                [&] {
                    // Quelvox's recorder panel, up meanwhile, left the focus with the user's program.
                    EXPECT_TRUE(session.focusesWindowOf(target.pid()));
                    held.terminate();
                    expectFinished(held);
                }));
        }();
        if (::testing::Test::HasFatalFailure()) {
            return {};
        }
        const auto entry = HeldKeyDictation::awaitEntry(quelvox, QuelvoxProcess::storeOf(userHome));
        EXPECT_EQ(entry.entries, 1U) << quelvox.output().toStdString();
        EXPECT_EQ(entry.status, QStringLiteral("complete")) << quelvox.output().toStdString();
        EXPECT_LT(WordErrorRate::of(kSentence, entry.text), 0.15) << entry.text.toStdString();
        EXPECT_TRUE(quelvox.logged(QStringLiteral("Typing at the cursor: keys (virtual keyboard)")));

        // The field gets the stored text with the trailing space; read over the accessibility bus as an
        // empty field, it starts a sentence.
        const QString expected = entry.text + QLatin1Char(' ');
        QString field;
        const QDeadlineTimer typing(20s);
        while ((field = target.text(QStringLiteral("line"))).compare(expected, Qt::CaseInsensitive) != 0 &&
               !typing.hasExpired()) {
            quelvox.pump(100ms);
        }
        EXPECT_EQ(field.toLower(), expected.toLower()) << quelvox.output().toStdString();
        EXPECT_TRUE(!field.isEmpty() && field.front().isUpper())
            << field.toStdString() << quelvox.output().toStdString();
        return field;
    }

    // What the user had copied before the dictation is on the clipboard again, once the paste is done.
    void checkTheUsersClipboardComesBack(QuelvoxProcess& quelvox) {
        const QDeadlineTimer restoring(20s);
        QByteArray clipboard;
        while ((clipboard = session.runAsUser(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")})) !=
                   "what the user copied" &&
               !restoring.hasExpired()) {
            quelvox.pump(200ms);
        }
        EXPECT_EQ(clipboard, QByteArray("what the user copied")) << quelvox.output().toStdString();
    }

    QTemporaryDir programs;
    const QString program = DesktopUserProgram::in(programs.path());
    WaylandSession session{{.swayConfig = bindings(program), .sound = true}};
    QTemporaryDir home;
    std::vector<std::int16_t> spoken;
    std::unique_ptr<PacedMicrophone> microphone;
};

// The words land in the native Wayland program the user types in, through the compositor's virtual
// keyboard, as well as in the history.
TEST_F(SwayDictationEndToEndTest, RightControlHeldOnTheSeatDictatesThroughTheDesktopsBindings) {
    QvTarget target(session.waylandTarget());
    QuelvoxProcess quelvox(home, asTheDesktopsUser(home));
    dictateIntoTheFocusedProgram(quelvox, target, home);
}

// A toast shows where Quelvox puts it, above the recorder's place low on the screen, and takes no place
// among the user's windows: sway would tile a window it manages beside them, squeezing them aside, or
// float it in the middle of the screen over the user's work. The start's own toast (the default model
// cannot be downloaded here) comes up beside Quelvox's window.
TEST_F(SwayDictationEndToEndTest, AToastShowsWhereQuelvoxPutsItAndSqueezesNoWindow) {
    QvTarget target(session.waylandTarget());
    QuelvoxProcess quelvox(home, asTheDesktopsUser(home));
    ASSERT_TRUE(quelvox.logged(QStringLiteral("the default model did not arrive"))) << quelvox.output().toStdString();
    const QByteArray xwayland = session.environment().value(QStringLiteral("DISPLAY")).toLocal8Bit();
    std::optional<X11Windows::Placement> toast;
    ASSERT_TRUE(eventually([&] {
        for (const unsigned long window : X11Windows::everyShownWindow(quelvox.processId(), xwayland.constData())) {
            if (const auto placed = X11Windows::placement(window, xwayland.constData());
                placed && placed->overrideRedirect) {
                toast = placed;
                return true;
            }
        }
        return false;
    })) << "the start's toast, placing itself";
    const auto screen = X11Windows::placement(0, xwayland.constData());
    ASSERT_TRUE(screen.has_value());
    EXPECT_GT(toast->y + toast->height / 2, screen->height * 2 / 3) << "low on the screen, not in the middle";
    const WaylandSession::Windows shown = session.windowsOf(quelvox.processId());
    EXPECT_EQ(shown.tiled, 1) << "only Quelvox's own window takes a tile";
    EXPECT_EQ(shown.floating, 0);
    EXPECT_EQ(session.windowsOf(target.pid()).tiled, 1);
}

// With "UseClipboardPaste" the words go by the compositor's own clipboard and Ctrl+V, and what the user
// had copied is back on the clipboard afterwards.
TEST_F(SwayDictationEndToEndTest, ByTheClipboardTheWordsArriveAndTheUsersClipboardComesBack) {
    // What the user copied is served from the memory of a program that runs, as an editor or a browser serves
    // it: wl-copy forks a process for each read of each of its five names of the text, 35-60 ms apiece on two
    // busy cores, past the paster's bound for saving the user's clipboard.
    WaylandPasteboard usersProgram(session.environment().value(QStringLiteral("WAYLAND_DISPLAY")).toUtf8());
    ASSERT_TRUE(usersProgram.isAvailable());
    usersProgram.own({PasteboardText::item(QStringLiteral("text/plain;charset=utf-8"), "what the user copied"),
                      PasteboardText::item(QStringLiteral("text/plain"), "what the user copied")});
    // A loaded machine can still keep the user's program from answering within the paster's short bound for
    // the user's clipboard; the paster then rightly types the words and leaves the clipboard alone, which
    // shows nothing of the clipboard's road. Only then the dictation goes again, from a fresh start, a few times.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        QTemporaryDir userHome;
        ASSERT_TRUE(QuelvoxProcess::writeSettings(userHome, {{QStringLiteral("UseClipboardPaste"), true}}));
        QvTarget target(session.waylandTarget());
        QuelvoxProcess quelvox(userHome, asTheDesktopsUser(userHome));
        dictateIntoTheFocusedProgram(quelvox, target, userHome);
        if (HasFailure()) {
            return;
        }
        EXPECT_TRUE(quelvox.logged(QStringLiteral("Clipboard: the compositor's (data control)")));
        ASSERT_TRUE(quelvox.logged(QStringLiteral("Paste: "))) << quelvox.output().toStdString();
        if (quelvox.output().contains(kTypedForTheClipboard.toUtf8()) && attempt < kAttempts) {
            std::cout << "[   NOTE   ] attempt " << attempt << " typed: the user's clipboard came too late\n";
            continue;
        }
        EXPECT_TRUE(quelvox.logged(QStringLiteral("Paste: Ctrl+V posted"))) << quelvox.output().toStdString();
        checkTheUsersClipboardComesBack(quelvox);
        return;
    }
}

}  // namespace
