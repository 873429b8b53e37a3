// The first dictation of a fresh installation, into the first-run wizard's own editor: the real Quelvox
// process shows its wizard (System Speech chosen, the model server answering 404), the test goes through
// the steps with Return as a user does, and on the last one holds Right Control with XTest while speech
// plays into the microphone at the pace of speaking: the words arrive in the wizard's editor, which then
// confirms them ("It works!" in place of the skip button), and in the history.
#include "HeldKeyDictation.h"
#include "support/LoopbackHttpServer.h"
#include "support/SessionAccessibility.h"
#include "support/WordErrorRate.h"

#include <QDeadlineTimer>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");

class OnboardingDictationEndToEndTest : public HeldKeyDictationTest {
protected:
    OnboardingDictationEndToEndTest() : HeldKeyDictationTest(kSentence) {}
};

QString shown(int step) {
    return QStringLiteral("showing step %1").arg(step);
}

TEST_F(OnboardingDictationEndToEndTest, TheFirstDictationLandsInTheWizardsEditor) {
    // The accessibility step waits for the session's service: on, it moves on by itself.
    const SessionAccessibility accessibility(true);
    ASSERT_TRUE(accessibility.switched()) << "the session has an accessibility bus";
    LoopbackHttpServer models;  // knows no file: 404
    ASSERT_TRUE(QuelvoxProcess::writeSettings(
        home, {{QStringLiteral("ModelDownloadBaseAddress"), models.url(QStringLiteral("/models/")).toString()}}));

    QuelvoxProcess quelvox(home);
    // Once its triggers are ready the main window has its final style (setting it may make a new window).
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();
    // Into the main window, as the user clicks into it: without a window manager nothing gives the focus
    // back when another window of the app took it and went (seen before the key step).
    const auto intoTheWindow = [&] {
        const unsigned long window = quelvox.mainWindow(10s);
        const QDeadlineTimer deadline(5s);
        while (window != 0 && !keyboard.focusIsWithin(window) && !deadline.hasExpired()) {
            keyboard.focus(window);
            quelvox.pump(20ms);
        }
        return window != 0 && keyboard.focusIsWithin(window);
    };

    // Return on each step the user only reads; the microphone and accessibility steps move on by
    // themselves once granted, the model step shows the failed download and lets the user go on.
    const int steps = 9;
    for (int step = 0; step < steps - 1; ++step) {
        const qsizetype from = quelvox.output().size();
        if (step != 1 && step != 2) {
            ASSERT_TRUE(intoTheWindow()) << quelvox.output().toStdString();
            keyboard.tap(XK_Return);
        }
        ASSERT_TRUE(quelvox.logged(shown(step + 1), 20s, from)) << "stuck on step " << step << "\n"
                                                                << quelvox.output().toStdString();
    }
    EXPECT_FALSE(models.requests().isEmpty()) << "the wizard asked the test's model server for the default model";

    // The editor takes the focus shortly after the page arrives.
    quelvox.pump(1s);
    ASSERT_TRUE(intoTheWindow()) << quelvox.output().toStdString();
    const qsizetype before = quelvox.output().size();
    ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(quelvox, keyboard, *microphone, spoken, XK_Control_R));
    const auto entry = HeldKeyDictation::awaitEntry(quelvox, QuelvoxProcess::storeOf(home));
    ASSERT_EQ(entry.status, QStringLiteral("complete")) << quelvox.output().toStdString();
    EXPECT_LT(WordErrorRate::of(kSentence, entry.text), 0.15) << entry.text.toStdString();
    EXPECT_TRUE(quelvox.logged(QStringLiteral("the try-it editor received its first words"), 20s, before))
        << quelvox.output().toStdString();
}

}  // namespace
