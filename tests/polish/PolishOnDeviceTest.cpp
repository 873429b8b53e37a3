/*
 * Drives the polish service with a scripted language model and checks the text that comes back,
 * the log lines and the toasts. A text passes through cheap skips, then the model under a time
 * budget, then a judgement of the reply; a failure on the way returns the input unchanged.
 * Polishes that use up their budget are counted in the service, and the second in a row switches
 * the stored LocalPolishEnabled setting off and shows a toast. The polish() helper moves a fake
 * clock in small steps, so replies of many seconds cost no real time.
 */
#include "audio/ToastPresenter.h"
#include "platform/base/UserDefaults.h"
#include "polish/LocalPolishService.h"
#include "support/FakeClock.h"
#include "support/FakeSystemLanguageModel.h"
#include "support/LogCapture.h"
#include "support/RecordingToasts.h"
#include "support/TaskResult.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One polish with the built-in model (a scripted one: Linux has none), the skips before any engine, and
// the latency guard that turns polish off when the machine cannot keep up.

namespace {

using Availability = SystemLanguageModel::Availability;

class PolishOnDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The socket listens but accepts nothing itself, so a connection attempt by the service
        // would stay visible as a pending connection.
        ASSERT_TRUE(m_nobody.listen(QHostAddress::LocalHost));
        m_defaults.setBool(QStringLiteral("LocalPolishEnabled"), true);
        // The built-in engine is chosen by hand here: on Linux an unset engine means the server.
        m_defaults.setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("apple"));
        makeService(&m_model);
    }

    // Replacing the service resets its count of slow polishes, while the clock, the settings, the
    // toasts and the log carry on. The model is handed over as a pointer; null selects the
    // system's own, which Linux does not have.
    void makeService(SystemLanguageModel* model) {
        LocalPolishService::Options options;
        // A server that would answer, to show that the built-in engine never falls back to it.
        options.candidates = {{QUrl(QStringLiteral("http://127.0.0.1:%1/v1").arg(m_nobody.serverPort())),
                               QStringLiteral("LM Studio"), false}};
        options.lmsCandidatePaths = {};
        options.systemModel = model;
        options.toasts = &m_toasts;
        m_service = std::make_unique<LocalPolishService>(m_clock, m_defaults, options);
    }

    // Polishes and lets the scripted model take its time; the result once it is in.
    QString polish(const QString& text, LocalPolishMode mode = LocalPolishMode::cleanup, double audioSeconds = 30,
                   double waitSeconds = 200) {
        // The polish is started first, then time moves in steps of 0.1 s until a result is there,
        // so the reply and the deadline fall due in their proper order. The default wait of 200 s
        // lies above the longest deadline used here, 120 s.
        auto result = startTask(m_service->polish(text, mode, audioSeconds));
        FakeClock::flushQueuedWork();
        for (double waited = 0; !result->has_value() && waited < waitSeconds; waited += 0.1) {
            m_clock.advanceSeconds(0.1);
        }
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // nothing; the placeholder makes the caller's comparison fail too.
        EXPECT_TRUE(result->has_value());
        return result->value_or(QStringLiteral("<unfinished>"));
    }

    QStringList polishLog() const { return m_log.linesOf(QStringLiteral("LocalPolish")); }

    // Members are built in this order and destroyed in reverse: the settings file needs the
    // folder, the scripted model needs the clock, and the service goes first, while all it was
    // given still exists.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    FakeClock m_clock;
    FakeSystemLanguageModel m_model{m_clock};
    RecordingToasts m_toasts;
    QTcpServer m_nobody;
    LogCapture m_log;
    std::unique_ptr<LocalPolishService> m_service;
};

}  // namespace

TEST_F(PolishOnDeviceTest, CheapSkipsComeBeforeAnyEngine) {
    struct Case {
        QString text;
        LocalPolishMode mode;
        const char* logged;  // empty: nothing at all
    };
    // Length is counted on the trimmed text in characters as a reader sees them: the flag is two
    // code points but one character, so flag, space, o and k make 4. That count does not decide
    // alone: the 11 characters of "Send it now" are polished in the next test, with three words
    // against two here. A question needs no question mark to be recognised.
    const Case cases[] = {
        {QStringLiteral("   "), LocalPolishMode::cleanup, ""},
        {QStringLiteral("Hello there."), LocalPolishMode::cleanup,
         "Polish skipped: input too short (12 chars) - using original"},
        {QStringLiteral(" \U0001F1E9\U0001F1EA ok \n"), LocalPolishMode::email,
         "Polish skipped: input too short (4 chars) - using original"},
        {QStringLiteral("is the build green"), LocalPolishMode::cleanup,
         "Polish skipped: dictation is a question - deterministic cleanup only"},
        {QStringLiteral("Did it ship yet?"), LocalPolishMode::cleanup,
         "Polish skipped: dictation is a question - deterministic cleanup only"},
    };
    for (const Case& c : cases) {
        // Only lines added by this case are compared, so a blank text can be shown to log nothing
        // at all.
        const qsizetype before = m_log.messages().size();
        EXPECT_EQ(polish(c.text, c.mode), c.text) << c.text.toStdString();
        const QStringList lines = m_log.messages().mid(before);
        if (*c.logged == '\0') {
            EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
        } else {
            EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.logged)});
        }
    }
    EXPECT_EQ(m_model.calls, 0);
}

TEST_F(PolishOnDeviceTest, TheModelGetsTheTrimmedTextAndAnAcceptedReplyComesBackTrimmed) {
    m_model.reply = QStringLiteral("  Send it now.\n");
    EXPECT_EQ(polish(QStringLiteral(" Send it now ")), QStringLiteral("Send it now."));
    EXPECT_EQ(m_model.input, QStringLiteral("Send it now"));
    EXPECT_EQ(m_model.maxTokens, 96);
    EXPECT_TRUE(m_model.instructions.startsWith(QStringLiteral("You clean up voice-to-text transcriptions.")));
    EXPECT_TRUE(m_model.instructions.contains(QStringLiteral("Style: Fix only punctuation")));
    // A tenth of 30 s of audio is 3 s, which the lower bound raises to 6.0 s.
    EXPECT_TRUE(polishLog().contains(
        QStringLiteral("com.quelvox.app.LocalPolish info: Polish starting via system-model [Clean up] budget 6.0s for "
                       "30.0s audio")));
    EXPECT_TRUE(m_log.contains(QStringLiteral("Polish OK in 2.0s via system-model")));

    // A failure gives the input back exactly, spaces and all.
    m_model.failure = QStringLiteral("model busy");
    EXPECT_EQ(polish(QStringLiteral(" Send it now ")), QStringLiteral(" Send it now "));
    EXPECT_TRUE(polishLog().contains(QStringLiteral(
        "com.quelvox.app.LocalPolish critical: System model polish failed after 2.0s: model busy - using original (no "
        "fallback: server not selected)")));
}

TEST_F(PolishOnDeviceTest, EveryBadOutcomeGivesTheInputBackWithItsReason) {
    struct Case {
        const char* name;
        LocalPolishMode mode;
        QString text;
        double replySeconds;
        QString reply;
        QString logged;
    };
    // Introduced words are counted once each, ignoring letter case and splitting at apostrophes:
    // "Let's" gives let and s, neither of which is in the input, hence 2; "Here is the corrected
    // text" gives 5. The question is sent in Email mode because Clean up would skip it before the
    // model.
    const Case cases[] = {
        {"too slow", LocalPolishMode::cleanup, QStringLiteral("send it now please"), 20, QStringLiteral("x"),
         QStringLiteral("System model polish hit the 6.0s deadline - using original (no fallback: server not "
                        "selected)")},
        {"empty", LocalPolishMode::cleanup, QStringLiteral("send it now please"), 1, QStringLiteral(" \n "),
         QStringLiteral("System model polish returned empty after 1.0s - using original")},
        {"question answered", LocalPolishMode::email, QStringLiteral("is the build green"), 1,
         QStringLiteral("Yes, the build is green."),
         QStringLiteral("System model polish rejected: question-lost [Email] - using original")},
        {"new words", LocalPolishMode::cleanup, QStringLiteral("lets meet at noon"), 1,
         QStringLiteral("Let's meet at noon."),
         QStringLiteral("System model polish rejected: introduced-words(2) [Clean up] - using original")},
        // The built-in model's reply is not tidied of reasoning or preambles: a preamble is judged as written.
        {"preamble kept", LocalPolishMode::cleanup, QStringLiteral("meet at five today"), 1,
         QStringLiteral("Here is the corrected text: Meet at five today."),
         QStringLiteral("System model polish rejected: introduced-words(5) [Clean up] - using original")},
    };
    for (const Case& c : cases) {
        m_model.replySeconds = c.replySeconds;
        m_model.reply = c.reply;
        EXPECT_EQ(polish(c.text, c.mode), c.text) << c.name;
        EXPECT_TRUE(m_log.contains(c.logged)) << c.name << "\n";
    }
    // Questions are polished in the other modes: the model was asked.
    EXPECT_EQ(m_model.calls, 5);
}

TEST_F(PolishOnDeviceTest, OnlyTheExactWordServerChoosesTheServer) {
    m_defaults.setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("Server"));
    m_model.reply = QStringLiteral("Send it now.");
    EXPECT_EQ(polish(QStringLiteral("send it now")), QStringLiteral("Send it now."));
    EXPECT_EQ(m_model.calls, 1);
    EXPECT_EQ(m_nobody.hasPendingConnections(), false);
}

TEST_F(PolishOnDeviceTest, WithoutTheBuiltInModelNothingIsSentEvenWithAServerRunning) {
    const std::vector<std::pair<const char*, SystemLanguageModel*>> models = {{"scripted, not ready", &m_model},
                                                                              {"the system's own", nullptr}};
    m_model.state = Availability::modelNotReady;
    for (const auto& [name, model] : models) {
        makeService(model);
        EXPECT_EQ(polish(QStringLiteral("send it now")), QStringLiteral("send it now")) << name;
        EXPECT_TRUE(m_log.contains(
            QStringLiteral("Polish skipped: System model not available on this computer - using original")));
    }
    EXPECT_EQ(m_model.calls, 0);
    // Queued work gets a chance to run first, so a connection begun by either polish would show up
    // here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_nobody.hasPendingConnections());
}

TEST_F(PolishOnDeviceTest, WithoutATimeLimitTheModelGetsTwoMinutesAndNoStrikeIsCounted) {
    m_defaults.setBool(QStringLiteral("LocalPolishNoTimeLimit"), true);
    // 100 s is far above the 6 s budget; two such polishes in a row would turn polish off if they
    // counted.
    m_model.replySeconds = 100;
    m_model.reply = QStringLiteral("Send it now.");
    EXPECT_EQ(polish(QStringLiteral("send it now")), QStringLiteral("Send it now."));
    EXPECT_EQ(polish(QStringLiteral("send it now")), QStringLiteral("Send it now."))
        << m_log.everything().toStdString();
    EXPECT_TRUE(m_log.contains(QStringLiteral("budget unlimited for 30.0s audio")));
    EXPECT_EQ(m_service->consecutiveSlowPolishes(), 0);
    EXPECT_TRUE(m_defaults.boolValue(QStringLiteral("LocalPolishEnabled")));

    // 130 s is past the two-minute deadline that still holds without a time limit, and below the
    // 200 s that polish() waits for.
    m_model.replySeconds = 130;
    EXPECT_EQ(polish(QStringLiteral("send it now")), QStringLiteral("send it now"));
    EXPECT_TRUE(m_log.contains(QStringLiteral("hit the 120.0s deadline")));
    EXPECT_TRUE(m_toasts.shown.empty());
}

TEST_F(PolishOnDeviceTest, TwoSlowPolishesInARowTurnPolishOff) {
    struct Case {
        const char* sequence;  // s: at or over the budget, f: within it
        bool turnedOff;
        int strikesAfter;
    };
    // In sfs the quick polish takes the count back to 0, so the last slow one is strike 1 again;
    // in ss the second strike turns polish off and the count starts afresh at 0.
    const Case cases[] = {
        {"s", false, 1}, {"ss", true, 0}, {"sfs", false, 1}, {"ff", false, 0}, {"fss", true, 0},
    };
    m_model.reply = QStringLiteral("Send it now.");
    for (const Case& c : cases) {
        // Each sequence starts with a count of 0, the setting on and no toasts; ss leaves the
        // setting off, which would otherwise spoil the next case.
        makeService(&m_model);
        m_defaults.setBool(QStringLiteral("LocalPolishEnabled"), true);
        m_toasts.shown.clear();
        for (const char* step = c.sequence; *step != '\0'; ++step) {
            // Budget 6 s: exactly 6 counts as slow (it is the deadline too), 5.9 does not.
            m_model.replySeconds = *step == 's' ? 6 : 5.9;
            polish(QStringLiteral("send it now"));
        }
        EXPECT_EQ(!m_defaults.boolValue(QStringLiteral("LocalPolishEnabled")), c.turnedOff) << c.sequence;
        EXPECT_EQ(m_toasts.shown.size(), c.turnedOff ? 1U : 0U) << c.sequence;
        EXPECT_EQ(m_service->consecutiveSlowPolishes(), c.strikesAfter) << c.sequence;
    }
    EXPECT_TRUE(
        m_log.contains(QStringLiteral("Slow polish: 6.0s against a 6.0s budget via system-model - strike 1 of 2")));
    EXPECT_TRUE(polishLog().contains(QStringLiteral(
        "com.quelvox.app.LocalPolish critical: Polish turned OFF: 2 consecutive attempts over budget on this computer "
        "(last 6.0s against 6.0s via system-model)")));
}

TEST_F(PolishOnDeviceTest, TheToastSaysHowLongItTookInWholeSeconds) {
    struct Case {
        double audioSeconds;  // the model takes exactly the budget
        const char* took;
    };
    m_model.reply = QStringLiteral("Send it now.");
    // A tenth of 125 s is 12.5 s, shown rounded as 13; 64 s gives 6.4 s, shown as 6; 30 s gives 3
    // s, raised to the 6 s minimum.
    for (const Case& c : {Case{125, "13s"}, Case{64, "6s"}, Case{30, "6s"}}) {
        makeService(&m_model);
        m_toasts.shown.clear();
        // Taking the reply time from the service's own formula puts each polish exactly on its
        // budget, which already counts as slow. Two of them are needed, as the toast comes with
        // the second strike.
        m_model.replySeconds = LocalPolishService::timeBudget(c.audioSeconds, 3);
        polish(QStringLiteral("send it now"), LocalPolishMode::cleanup, c.audioSeconds);
        polish(QStringLiteral("send it now"), LocalPolishMode::cleanup, c.audioSeconds);
        ASSERT_EQ(m_toasts.shown.size(), 1U) << c.took;
        EXPECT_EQ(m_toasts.shown[0].message.toStdString(),
                  std::string("Polish turned off \u2014 it took ") + c.took +
                      " on this computer, longer than dictating. Settings > Polish turns it back on, or lets it take "
                      "as long as it needs.");
        EXPECT_EQ(m_toasts.shown[0].type, NotificationType::warning);
        EXPECT_DOUBLE_EQ(m_toasts.shown[0].seconds, 8);
    }
}

TEST_F(PolishOnDeviceTest, NoDictatedTextReachesTheLog) {
    // One polish gets a reply and one a failure, so the lines of both outcomes are searched. The
    // word searched for stands in the input and in the reply.
    m_model.reply = QStringLiteral("Zebra quokka walrus.");
    polish(QStringLiteral("zebra quokka walrus"));
    m_model.failure = QStringLiteral("boom");
    polish(QStringLiteral("zebra quokka walrus"));
    EXPECT_FALSE(m_log.everything().contains(QStringLiteral("quokka"), Qt::CaseInsensitive));
}
