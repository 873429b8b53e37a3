// A dictation into another program, as a user makes one: qv-target has the keyboard focus, the real
// Quelvox process runs on the session's X display with its own settings and data, Right Control is held
// through the test's own XTest connection while speech goes into the microphone at the pace of speaking,
// then let go. The words must reach the focused field, and the history.
#include "HeldKeyDictation.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"
#include "support/WordErrorRate.h"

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

class DictationIntoAnotherProgramEndToEndTest : public HeldKeyDictationTest {
protected:
    DictationIntoAnotherProgramEndToEndTest() : HeldKeyDictationTest(kSentence) {}
    AccessibilitySwitchReset m_switchReset;
};

TEST_F(DictationIntoAnotherProgramEndToEndTest, TheSpokenSentenceLandsInTheFocusedFieldAndTheHistory) {
    QuelvoxProcess quelvox(home);
    // Up before the other program takes the focus, so that no window of its own can take it after.
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();

    // The other program, focused as a click would leave it.
    QvTarget target;
    ASSERT_TRUE(target.isRunning());
    ASSERT_TRUE(target.focus(QStringLiteral("editor")));

    ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(quelvox, keyboard, *microphone, spoken, XK_Control_R));

    const auto entry = HeldKeyDictation::awaitEntry(quelvox, QuelvoxProcess::storeOf(home));
    ASSERT_EQ(entry.entries, 1U) << quelvox.output().toStdString();
    ASSERT_EQ(entry.status, QStringLiteral("complete")) << quelvox.output().toStdString();
    const QString& stored = entry.text;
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
