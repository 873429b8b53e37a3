// A dictation as a user makes one: the real Quelvox process on the session's X display with its own
// settings and data, Right Control held down through the test's own XTest connection while speech goes
// into the microphone at the pace of speaking, then let go.
#include "HeldKeyDictation.h"
#include "support/WordErrorRate.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// Right Control is also the user's Ctrl key: Right Control + C while speaking copies, and the
// dictation its press started is thrown away, nothing stored, nothing typed, the microphone closed.
TEST_F(HotkeyDictationEndToEndTest, RightControlWithAnotherKeyIsTheUsersShortcutAndLeavesNoDictation) {
    QuelvoxProcess quelvox(home);
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();
    const qsizetype pressedAt = quelvox.output().size();
    keyboard.press(XK_Control_R);
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Device info"), std::chrono::seconds(20), pressedAt))
        << quelvox.output().toStdString();
    microphone->say(spoken);
    const auto pumpFor = [&](std::chrono::milliseconds span) {
        const QDeadlineTimer until(span);
        while (!until.hasExpired()) {
            quelvox.pump(std::chrono::milliseconds(until.remainingTime()));
        }
    };
    pumpFor(600ms);  // past the hold threshold: the chord still cancels
    keyboard.tap(XK_c);
    keyboard.release(XK_Control_R);
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Cancel complete"), std::chrono::seconds(20), pressedAt))
        << quelvox.output().toStdString();
    pumpFor(1500ms);  // time enough for an entry, had the release stopped a dictation
    SqliteProbe probe(QuelvoxProcess::storeOf(home));
    EXPECT_TRUE(probe.rows(QStringLiteral("SELECT text FROM Transcription")).empty()) << quelvox.output().toStdString();
}

}  // namespace
