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

}  // namespace
