// Another program floods the dictionary method on the session bus while the user dictates: every call
// is answered, the flood opens no more than one sheet, and the dictation records as if nothing happened.
#include "HeldKeyDictation.h"
#include "support/WordErrorRate.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <vector>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");
constexpr int kCalls = 2000;

class DictionaryBurstEndToEndTest : public HeldKeyDictationTest {
protected:
    DictionaryBurstEndToEndTest() : HeldKeyDictationTest(kSentence) {}
    ~DictionaryBurstEndToEndTest() override { QDBusConnection::disconnectFromBus(QStringLiteral("burst-caller")); }
};

TEST_F(DictionaryBurstEndToEndTest, ABurstOfCallsIsAnsweredOpensOneSheetAndHoldsUpNoDictation) {
    QuelvoxProcess quelvox(home);
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Dictionary service provider registered")))
        << quelvox.output().toStdString();
    QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("burst-caller"));
    std::vector<QDBusPendingCall> pending;
    pending.reserve(kCalls);
    for (int i = 0; i < kCalls; ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("com.quelvox.app"),
                                                           QStringLiteral("/com/quelvox/app"),
                                                           QStringLiteral("com.quelvox.app.Dictionary"),
                                                           QStringLiteral("AddToDictionary"));
        call.setArguments({QStringLiteral("word %1").arg(i)});
        pending.push_back(caller.asyncCall(call));
    }

    // Straight into a dictation, while the calls are being answered.
    ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(quelvox, keyboard, *microphone, spoken, XK_Control_R));
    const auto entry = HeldKeyDictation::awaitEntry(quelvox, QuelvoxProcess::storeOf(home));
    ASSERT_EQ(entry.status, QStringLiteral("complete")) << quelvox.output().toStdString();
    EXPECT_LT(WordErrorRate::of(kSentence, entry.text), 0.15) << entry.text.toStdString();

    // The bound only ends a test that would otherwise hang: answers come long before it.
    const QDeadlineTimer answering(60s);
    const auto allAnswered = [&] {
        return std::all_of(pending.begin(), pending.end(), [](const QDBusPendingCall& p) { return p.isFinished(); });
    };
    while (!allAnswered() && !answering.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        quelvox.pump(20ms);
    }
    ASSERT_TRUE(allAnswered());
    int taken = 0;
    for (const QDBusPendingCall& call : pending) {
        const QDBusMessage reply = call.reply();
        if (reply.type() == QDBusMessage::ReplyMessage) {
            ++taken;
        } else {
            EXPECT_EQ(reply.errorName(), QStringLiteral("com.quelvox.app.Error.Busy"));
        }
    }
    EXPECT_GE(taken, 1);
    EXPECT_LT(taken, kCalls / 10);
    quelvox.pump(500ms);
    const QByteArray& log = quelvox.output();
    const auto opened = log.count("add-to-dictionary request");
    const auto replaced = log.count("replacing the open add-to-dictionary sheet");
    EXPECT_GE(opened, 1);
    EXPECT_EQ(opened - replaced, 1) << "one sheet stays open";
}

}  // namespace
