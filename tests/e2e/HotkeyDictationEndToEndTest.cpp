// A dictation as a user makes one: the real Quelvox process on the session's X display with its own
// settings and data, Right Control held down through the test's own XTest connection while speech goes
// into the microphone at the pace of speaking, then let go.
#include "support/FliteSpeech.h"
#include "support/PacedMicrophone.h"
#include "support/QuelvoxProcess.h"
#include "support/SqliteProbe.h"
#include "support/WordErrorRate.h"
#include "support/XTestInput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");

TEST(HotkeyDictationEndToEndTest, HoldingRightControlWhileSpeakingStoresWhatWasSaid) {
    const QByteArray fifo = qgetenv("QUELVOX_TEST_MIC_FIFO");
    ASSERT_FALSE(fifo.isEmpty()) << "runs inside scripts/test-session";
    QTemporaryDir home;
    const auto spoken = fliteSpeech(kSentence, home.path());
    ASSERT_GT(spoken.size(), 16000U * 2);

    PacedMicrophone microphone(fifo.toStdString());
    ASSERT_TRUE(microphone.isOpen());
    XTestInput keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    keyboard.resetKeyboard();

    QuelvoxProcess quelvox(home);
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();

    keyboard.press(XK_Control_R);
    // The capture is running once the recorder names its device.
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Device info"))) << quelvox.output().toStdString();
    microphone.say(spoken);
    const QDeadlineTimer speaking(60s);
    while (!microphone.isSilent() && !speaking.hasExpired()) {
        quelvox.pump(50ms);
    }
    // Speech still waiting means the recording never read the microphone: say so, rather than let a
    // recording of nothing fail as a transcript with no word right.
    ASSERT_TRUE(microphone.isSilent()) << "the microphone was not read while recording\n"
                                       << quelvox.output().toStdString();
    quelvox.pump(300ms);  // the last blocks reach the recording
    keyboard.release(XK_Control_R);

    const QString store = QuelvoxProcess::storeOf(home);
    QString text;
    QString status;
    std::size_t entries = 0;
    const QDeadlineTimer recognising(90s);
    while (status != QLatin1String("complete") && !recognising.hasExpired()) {
        quelvox.pump(200ms);
        SqliteProbe probe(store);
        const auto rows = probe.rows(QStringLiteral("SELECT text, transcriptionStatus FROM Transcription"));
        entries = rows.size();
        if (rows.size() == 1) {
            text = rows[0].value(0).toString();
            status = rows[0].value(1).toString();
        }
    }
    ASSERT_EQ(entries, 1U) << quelvox.output().toStdString();
    ASSERT_EQ(status, QStringLiteral("complete")) << quelvox.output().toStdString();
    EXPECT_LT(WordErrorRate::of(kSentence, text), 0.15) << text.toStdString() << "\n" << quelvox.output().toStdString();
}

}  // namespace
