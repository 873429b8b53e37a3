// A dictation as a user makes one: the real Quelvox process on the session's X display with its own
// settings and data, Right Control held down through the test's own XTest connection while speech goes
// into the microphone at the pace of speaking, then let go.
#include "HeldKeyDictation.h"
#include "support/FakeMprisPlayer.h"
#include "support/SpeakerMonitor.h"
#include "support/SqliteProbe.h"
#include "support/WordErrorRate.h"
#include "support/X11Windows.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");

class HotkeyDictationEndToEndTest : public HeldKeyDictationTest {
protected:
    HotkeyDictationEndToEndTest() : HeldKeyDictationTest(kSentence) {}
};

TEST_F(HotkeyDictationEndToEndTest, HoldingRightControlWhileSpeakingStoresWhatWasSaid) {
    QuelvoxProcess quelvox(home);
    ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(quelvox, keyboard, *microphone, spoken, XK_Control_R));

    const auto entry = HeldKeyDictation::awaitEntry(quelvox, QuelvoxProcess::storeOf(home));
    ASSERT_EQ(entry.entries, 1U) << quelvox.output().toStdString();
    ASSERT_EQ(entry.status, QStringLiteral("complete")) << quelvox.output().toStdString();
    EXPECT_LT(WordErrorRate::of(kSentence, entry.text), 0.15) << entry.text.toStdString() << "\n"
                                                              << quelvox.output().toStdString();
}

// Right Control is also the user's Ctrl key: Right Control + C copies. Typed 80 ms after the press, before
// the key was confirmed, it leaves nothing the user could notice: no cue on the speaker, no panel or
// window, the music not paused, and nothing stored, then or after a restart. Typed a second after the
// press, the dictation that had begun is cancelled: nothing stored or typed, no recording left behind.
TEST_F(HotkeyDictationEndToEndTest, RightControlWithAnotherKeyIsTheUsersShortcutAndLeavesNoDictation) {
    struct Case {
        const char* name;
        std::chrono::milliseconds chordAfter;
        bool confirmed;
    };
    const Case cases[] = {
        {"Ctrl+C 80 ms after the press", 80ms, false},
        {"Ctrl+C a second after the press", 1000ms, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseHome;
        // As a user has them: cues, media pause and output mute on.
        ASSERT_TRUE(QuelvoxProcess::writeSettings(caseHome, {{QStringLiteral("isSoundEnabled"), true},
                                                             {QStringLiteral("isPauseMediaEnabled"), true},
                                                             {QStringLiteral("isSystemMuteEnabled"), true}}));
        FakeMprisPlayer music(QStringLiteral("quelvox_e2e_music_%1").arg(QCoreApplication::applicationPid()),
                              QStringLiteral("Playing"));
        ASSERT_TRUE(music.isOnBus());
        SpeakerMonitor speaker;
        ASSERT_TRUE(speaker.isRecording());
        const QString recordings = caseHome.filePath(QStringLiteral("data/com.quelvox.app/Recordings"));
        {
            QuelvoxProcess quelvox(caseHome);
            ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();
            // Panels already up before the press are not the chord's doing; a panel the press brings is one
            // more. The start's own toast (the default model cannot be downloaded here) is up first, however
            // slowly the start goes.
            const auto panels = [&quelvox] {
                return X11Windows::shownWindows(quelvox.processId()).size() -
                       X11Windows::shownOrdinaryWindows(quelvox.processId()).size();
            };
            ASSERT_TRUE(quelvox.logged(QStringLiteral("the default model did not arrive")))
                << quelvox.output().toStdString();
            QDeadlineTimer toastLimit(20s);
            while (panels() == 0 && !toastLimit.hasExpired()) {
                quelvox.pump(5ms);
            }
            ASSERT_GT(panels(), 0U) << "the start's toast\n" << quelvox.output().toStdString();
            // Past the start's own sounds, if any.
            ASSERT_TRUE(speaker.waitForQuiet(0.5));
            const std::size_t sinceThePress = speaker.mark();
            const qsizetype pressedAt = quelvox.output().size();
            QElapsedTimer held;
            keyboard.press(XK_Control_R);
            held.start();
            ASSERT_TRUE(quelvox.logged(QStringLiteral("Device info"), std::chrono::seconds(20), pressedAt))
                << "the recording starts with the press\n"
                << quelvox.output().toStdString();
            microphone->say(spoken);
            // Windows already up before the press (the start's own toast, as the default model cannot be
            // downloaded here) are not the chord's doing; any other window of the app's is, of any kind: a
            // panel, the main window, a dialog, a menu.
            const std::vector<unsigned long> shownBefore = X11Windows::everyShownWindow(quelvox.processId());
            const auto anotherWindowShown = [&] {
                const std::vector<unsigned long> shown = X11Windows::everyShownWindow(quelvox.processId());
                return std::any_of(shown.begin(), shown.end(), [&](unsigned long window) {
                    return std::find(shownBefore.begin(), shownBefore.end(), window) == shownBefore.end();
                });
            };
            bool windowShown = false;
            while (held.elapsed() < c.chordAfter.count()) {
                quelvox.pump(5ms);
                windowShown = windowShown || anotherWindowShown();
            }
            keyboard.tap(XK_c);
            keyboard.release(XK_Control_R);
            ASSERT_TRUE(quelvox.logged(
                c.confirmed ? QStringLiteral("Cancel complete") : QStringLiteral("Hotkey chorded with another key"),
                std::chrono::seconds(20), pressedAt))
                << quelvox.output().toStdString();
            const QDeadlineTimer after(1500ms);  // time enough for an entry, had the release stopped a dictation
            while (!after.hasExpired()) {
                quelvox.pump(5ms);
                windowShown = windowShown || anotherWindowShown();
            }
            const QString log = QString::fromUtf8(quelvox.output().mid(pressedAt));
            SqliteProbe probe(QuelvoxProcess::storeOf(caseHome));
            EXPECT_TRUE(probe.rows(QStringLiteral("SELECT text FROM Transcription")).empty()) << log.toStdString();
            EXPECT_TRUE(QDir(recordings).entryList({QStringLiteral("*.wav"), QStringLiteral("*.m4a")}).isEmpty());
            EXPECT_TRUE(music.drainMessagesFrom(QDBusConnection::sessionBus()));
            if (c.confirmed) {
                // What shows the check below means something: a dictation that did start paused the music.
                EXPECT_EQ(music.pauseCount(), 1);
            } else {
                EXPECT_LT(speaker.loudestOver(sinceThePress, 1.5), SpeakerMonitor::kAudible) << "a cue sounded";
                EXPECT_FALSE(windowShown) << log.toStdString();
                EXPECT_FALSE(log.contains(QStringLiteral("Showing enabled recorders"))) << log.toStdString();
                EXPECT_EQ(music.pauseCount(), 0);
                EXPECT_EQ(music.playbackStatus(), QStringLiteral("Playing"));
            }
            EXPECT_TRUE(quelvox.quit());
        }
        // The next start takes nothing back.
        QuelvoxProcess again(caseHome);
        ASSERT_TRUE(again.logged(QStringLiteral("Resetting recording state on launch")))
            << again.output().toStdString();
        EXPECT_TRUE(again.quit());
        SqliteProbe probe(QuelvoxProcess::storeOf(caseHome));
        EXPECT_TRUE(probe.rows(QStringLiteral("SELECT text FROM Transcription")).empty());
    }
}

// The press starts the recording at once, although the dictation shows only once the key is confirmed:
// words spoken straight away are all there.
TEST_F(HotkeyDictationEndToEndTest, WordsSpokenAtThePressAreKept) {
    QuelvoxProcess quelvox(home);
    ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(
        quelvox, *microphone, spoken, [&] { keyboard.press(XK_Control_R); }, [&] { keyboard.release(XK_Control_R); },
        HeldKeyDictation::Speaking::atThePress));

    const auto entry = HeldKeyDictation::awaitEntry(quelvox, QuelvoxProcess::storeOf(home));
    ASSERT_EQ(entry.entries, 1U) << quelvox.output().toStdString();
    ASSERT_EQ(entry.status, QStringLiteral("complete")) << quelvox.output().toStdString();
    const QStringList heard = WordErrorRate::normalizedWords(entry.text);
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.first(), QStringLiteral("please")) << entry.text.toStdString();
    EXPECT_LT(WordErrorRate::of(kSentence, entry.text), 0.15) << entry.text.toStdString();
}

}  // namespace
