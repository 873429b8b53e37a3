// The first dictation of a fresh installation, into the first-run wizard's own editor: the real Quelvox
// process shows its wizard, the test goes through the steps with Return as a user does, and on the last
// one holds Right Control with XTest while speech plays into the microphone at the pace of speaking: the
// words arrive in the wizard's editor, which then confirms them ("It works!" in place of the skip button),
// and in the history. Once with System Speech chosen beforehand and the model server answering 404; once
// as a newcomer offline (the model server refusing every connection, no model chosen), who learns on the
// last step that no model is there and takes System Speech from the wizard itself.
#include "HeldKeyDictation.h"
#include "support/LoopbackHttpServer.h"
#include "support/SessionAccessibility.h"
#include "support/WordErrorRate.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");

class OnboardingDictationEndToEndTest : public HeldKeyDictationTest {
protected:
    OnboardingDictationEndToEndTest() : HeldKeyDictationTest(kSentence) {}

    static QString shown(int step) { return QStringLiteral("showing step %1").arg(step); }

    // Into the main window, as the user clicks into it: without a window manager nothing gives the focus
    // back when another window of the app took it and went (seen before the key step).
    bool intoTheWindow(QuelvoxProcess& quelvox) {
        const unsigned long window = quelvox.mainWindow(10s);
        const QDeadlineTimer deadline(5s);
        while (window != 0 && !keyboard.focusIsWithin(window) && !deadline.hasExpired()) {
            keyboard.focus(window);
            quelvox.pump(20ms);
        }
        return window != 0 && keyboard.focusIsWithin(window);
    }

    // Return on each step the user only reads, up to the last; the microphone and accessibility steps move
    // on by themselves once granted, the model step shows the failed download and lets the user go on.
    void returnThroughTheSteps(QuelvoxProcess& quelvox) {
        const int steps = 9;
        for (int step = 0; step < steps - 1; ++step) {
            const qsizetype from = quelvox.output().size();
            if (step != 1 && step != 2) {
                ASSERT_TRUE(intoTheWindow(quelvox)) << quelvox.output().toStdString();
                keyboard.tap(XK_Return);
            }
            ASSERT_TRUE(quelvox.logged(shown(step + 1), 20s, from)) << "stuck on step " << step << "\n"
                                                                    << quelvox.output().toStdString();
        }
    }

    // Right Control held while the sentence plays: the words land in the wizard's editor and the history.
    void dictateIntoTheEditor(QuelvoxProcess& quelvox) {
        // The editor takes the focus shortly after the page arrives.
        quelvox.pump(1s);
        ASSERT_TRUE(intoTheWindow(quelvox)) << quelvox.output().toStdString();
        const qsizetype before = quelvox.output().size();
        ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(quelvox, keyboard, *microphone, spoken, XK_Control_R));
        const auto entry = HeldKeyDictation::awaitEntry(quelvox, QuelvoxProcess::storeOf(home));
        ASSERT_EQ(entry.status, QStringLiteral("complete")) << quelvox.output().toStdString();
        EXPECT_LT(WordErrorRate::of(kSentence, entry.text), 0.15) << entry.text.toStdString();
        EXPECT_TRUE(quelvox.logged(QStringLiteral("the try-it editor received its first words"), 20s, before))
            << quelvox.output().toStdString();
    }
};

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
    ASSERT_NO_FATAL_FAILURE(returnThroughTheSteps(quelvox));
    EXPECT_FALSE(models.requests().isEmpty()) << "the wizard asked the test's model server for the default model";
    ASSERT_NO_FATAL_FAILURE(dictateIntoTheEditor(quelvox));
}

TEST_F(OnboardingDictationEndToEndTest, OfflineTheWizardLeadsToAFirstDictationWithSystemSpeech) {
    const SessionAccessibility accessibility(true);
    ASSERT_TRUE(accessibility.switched()) << "the session has an accessibility bus";
    // A loopback port nobody listens on: every connection is refused, as offline.
    quint16 refusing = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        refusing = probe.serverPort();
    }
    ASSERT_TRUE(QuelvoxProcess::writeSettings(
        home, {{QStringLiteral("SelectedTranscriptionModel"), QJsonValue()},
               {QStringLiteral("ModelDownloadBaseAddress"), QStringLiteral("http://127.0.0.1:%1/").arg(refusing)}}));

    QuelvoxProcess quelvox(home);
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();
    ASSERT_TRUE(quelvox.logged(QStringLiteral("the default model did not arrive"), 30s))
        << quelvox.output().toStdString();
    // Past the model step's failure, as a user who has not read it.
    ASSERT_NO_FATAL_FAILURE(returnThroughTheSteps(quelvox));

    // The key with no model: the last step says what is missing, with System Speech under the keys.
    quelvox.pump(1s);
    ASSERT_TRUE(intoTheWindow(quelvox)) << quelvox.output().toStdString();
    qsizetype mark = quelvox.output().size();
    keyboard.press(XK_Control_R);
    quelvox.pump(300ms);
    keyboard.release(XK_Control_R);
    ASSERT_TRUE(quelvox.logged(QStringLiteral("the recording key found no model to use"), 20s, mark))
        << quelvox.output().toStdString();
    quelvox.pump(300ms);
    ASSERT_TRUE(intoTheWindow(quelvox)) << quelvox.output().toStdString();
    mark = quelvox.output().size();
    keyboard.tap(XK_space);
    ASSERT_TRUE(quelvox.logged(QStringLiteral("chosen in place of the download: apple-speech"), 20s, mark))
        << quelvox.output().toStdString();

    // The editor has the keys again; the first dictation lands there.
    ASSERT_NO_FATAL_FAILURE(dictateIntoTheEditor(quelvox));
}

}  // namespace
