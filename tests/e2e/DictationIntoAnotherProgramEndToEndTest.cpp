// A dictation into another program, as a user makes one: qv-target has the keyboard focus, the real
// Quelvox process runs on the session's X display with its own settings and data, Right Control is held
// through the test's own XTest connection while speech goes into the microphone at the pace of speaking,
// then let go. The words must reach the focused field, and the history.
#include "support/FliteSpeech.h"
#include "support/PacedMicrophone.h"
#include "support/QtPrinters.h"
#include "support/QuelvoxProcess.h"
#include "support/QvTarget.h"
#include "support/SqliteProbe.h"
#include "support/WordErrorRate.h"
#include "support/XTestInput.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");

// Quelvox switches the session's accessibility on at its first recording; the other tests of the session
// find it as it was.
struct AccessibilitySwitchReset {
    ~AccessibilitySwitchReset() {
        QDBusMessage set =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
            << QVariant::fromValue(QDBusVariant(false));
        QDBusConnection::sessionBus().call(set);
    }
};

TEST(DictationIntoAnotherProgramEndToEndTest, TheSpokenSentenceLandsInTheFocusedFieldAndTheHistory) {
    const QByteArray fifo = qgetenv("QUELVOX_TEST_MIC_FIFO");
    ASSERT_FALSE(fifo.isEmpty()) << "runs inside scripts/test-session";
    AccessibilitySwitchReset switchReset;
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

    // The other program, focused as a click would leave it.
    QvTarget target;
    ASSERT_TRUE(target.isRunning());
    ASSERT_TRUE(target.focus(QStringLiteral("editor")));

    keyboard.press(XK_Control_R);
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Device info"))) << quelvox.output().toStdString();
    microphone.say(spoken);
    const QDeadlineTimer speaking(60s);
    while (!microphone.isSilent() && !speaking.hasExpired()) {
        quelvox.pump(50ms);
    }
    quelvox.pump(300ms);  // the last blocks reach the recording
    keyboard.release(XK_Control_R);

    const QString store = QuelvoxProcess::storeOf(home);
    QString stored;
    QString status;
    std::size_t entries = 0;
    const QDeadlineTimer recognising(90s);
    while (status != QLatin1String("complete") && !recognising.hasExpired()) {
        quelvox.pump(200ms);
        SqliteProbe probe(store);
        const auto rows = probe.rows(QStringLiteral("SELECT text, transcriptionStatus FROM Transcription"));
        entries = rows.size();
        if (rows.size() == 1) {
            stored = rows[0].value(0).toString();
            status = rows[0].value(1).toString();
        }
    }
    ASSERT_EQ(entries, 1U) << quelvox.output().toStdString();
    ASSERT_EQ(status, QStringLiteral("complete")) << quelvox.output().toStdString();
    EXPECT_LT(WordErrorRate::of(kSentence, stored), 0.15) << stored.toStdString();

    // The field gets the stored text with the trailing space; in an empty field it starts a sentence.
    const QString expected = stored + QLatin1Char(' ');
    QString field;
    const QDeadlineTimer typing(20s);
    while ((field = target.text(QStringLiteral("editor"))).compare(expected, Qt::CaseInsensitive) != 0 &&
           !typing.hasExpired()) {
        quelvox.pump(100ms);
    }
    EXPECT_EQ(field.toLower(), expected.toLower()) << quelvox.output().toStdString();
    EXPECT_TRUE(!field.isEmpty() && field.front().isUpper()) << field.toStdString();
}

}  // namespace
