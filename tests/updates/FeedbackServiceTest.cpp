#include "platform/base/BundleInfo.h"
#include "platform/base/UserDefaults.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskResult.h"
#include "support/TestCertificates.h"
#include "updates/FeedbackService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Sending feedback to a real HTTPS server on this machine: what the request carries, which answers
// count as accepted, what a failure looks like in the log, and that the user's address and message
// never reach a log or another server.

namespace {

LoopbackHttpServer::Options httpsOn(const char* address) {
    return {QHostAddress(QString::fromLatin1(address)), TestCertificates::shared().serverConfiguration()};
}

class FeedbackServiceTest : public ::testing::Test {
public:
    FeedbackServiceTest()
        : m_server(httpsOn("127.0.0.1")),
          m_otherHost(httpsOn("127.0.0.2")),
          m_defaults(m_home.filePath(QStringLiteral("defaults.json"))) {
        // A network manager of this test's own: pooled TLS connections must not carry over.
        m_network.setProxy(QNetworkProxy::NoProxy);
        m_defaults.setString(FeedbackService::kEndpointKey, m_server.url(QStringLiteral("/submit")).toString());
        BundleInfo bundle;
        bundle.shortVersion = QStringLiteral("1.4.2");
        bundle.buildNumber = QStringLiteral("87");
        BundleInfo::replaceMain(bundle);
    }
    ~FeedbackServiceTest() override { BundleInfo::restoreMain(); }

    FeedbackService::Environment environment() {
        return {&m_network, &m_clock, &m_defaults, TestCertificates::shared().trustingConfiguration()};
    }

    // Sends and runs the event loop until the answer; empty when none came.
    std::optional<bool> send(const QString& email = QStringLiteral("ada@example.org"),
                             const QString& message = QStringLiteral("The key sticks.")) {
        const auto result = startTask(FeedbackService::submit(environment(), email, message));
        EXPECT_TRUE(eventually([&] { return result->has_value(); })) << "no answer came";
        return *result;
    }

    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
    LoopbackHttpServer m_otherHost;
    QNetworkAccessManager m_network;
    FakeClock m_clock;
    UserDefaults m_defaults;
};

TEST_F(FeedbackServiceTest, PostsTheFourMembersAsJsonWithTheTextsIntact) {
    const struct {
        const char* name;
        QString email;
        QString message;
    } cases[] = {
        {"plain", QStringLiteral("ada@example.org"), QStringLiteral("The key sticks.")},
        {"no address", QString(), QStringLiteral("Works well")},
        {"not an address", QStringLiteral("ask Ada"), QStringLiteral("x")},
        {"quotes, backslashes, breaks", QStringLiteral("a\"b@example.org"),
         QStringLiteral("He said \"no\"\\n,\nthen\r\n\ttabbed}")},
        {"beyond Latin", QStringLiteral("ü@例え.jp"), QStringLiteral("Привет, 你好, مرحبا 🎤\u2028end")},
    };
    m_server.answer(QStringLiteral("/submit"), LoopbackHttpServer::Answer::json("{}"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.clearRequests();
        ASSERT_EQ(send(c.email, c.message), true);
        const QList<LoopbackHttpServer::Request> requests = m_server.requestsTo(QStringLiteral("/submit"));
        ASSERT_EQ(requests.size(), 1);
        const LoopbackHttpServer::Request& request = requests.first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/submit");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("User-Agent"), "Quelvox/1.4.2");
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << request.body.constData();
        const QJsonObject expected{
            {QStringLiteral("email"), c.email.isNull() ? QStringLiteral("") : c.email},
            {QStringLiteral("message"), c.message},
            {QStringLiteral("version"), QStringLiteral("1.4.2 (87)")},
            {QStringLiteral("platform"), QStringLiteral("Linux")},
        };
        EXPECT_EQ(document.object(), expected);
        EXPECT_TRUE(document.object().value(QStringLiteral("email")).isString()) << "never null nor missing";
    }
}

TEST_F(FeedbackServiceTest, ABundleWithoutVersionsSendsQuestionMarks) {
    BundleInfo::replaceMain(BundleInfo());
    m_server.answer(QStringLiteral("/submit"), LoopbackHttpServer::Answer::json("{}"));
    ASSERT_EQ(send(), true);
    const LoopbackHttpServer::Request request = m_server.requestsTo(QStringLiteral("/submit")).value(0);
    EXPECT_EQ(request.header("User-Agent"), "Quelvox/?");
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("version")).toString(),
              QStringLiteral("? (?)"));
}

TEST_F(FeedbackServiceTest, OnlyASuccessStatusCountsWhateverTheBodySays) {
    const struct {
        const char* name;
        LoopbackHttpServer::Answer answer;
        bool accepted;
        const char* logged;
    } cases[] = {
        {"200", LoopbackHttpServer::Answer::json("{\"ok\":false}"), true, "Feedback submitted successfully"},
        {"299", LoopbackHttpServer::Answer::text("", 299), true, "Feedback submitted successfully"},
        {"204", LoopbackHttpServer::Answer::text("", 204), true, "Feedback submitted successfully"},
        {"200 with an endless body", LoopbackHttpServer::Answer::endlessStream(QByteArray(8192, 'x')), true,
         "Feedback submitted successfully"},
        {"300", LoopbackHttpServer::Answer::text("", 300), false, "Feedback submission failed: bad status"},
        {"404", LoopbackHttpServer::Answer::text("gone", 404), false, "Feedback submission failed: bad status"},
        {"500", LoopbackHttpServer::Answer::json("{\"ok\":true}", 500), false,
         "Feedback submission failed: bad status"},
        {"not HTTP", LoopbackHttpServer::Answer::notHttp("SMTP ready\r\n\r\n"), false, "Feedback submission failed:"},
        {"cut off", LoopbackHttpServer::Answer::text(QByteArray(4000, 'x')).closeHalfWay(), false,
         "Feedback submission failed:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.answerOnce(QStringLiteral("/submit"), c.answer);
        const LogCapture log("com.quelvox.app.Feedback");
        EXPECT_EQ(send(), c.accepted);
        ASSERT_EQ(log.messages().size(), 1) << log.everything().toStdString();
        EXPECT_TRUE(log.messages().first().startsWith(QString::fromUtf8(c.logged))) << log.everything().toStdString();
    }
}

TEST_F(FeedbackServiceTest, ARedirectIsRefusedAndTheOtherServerGetsNothing) {
    m_otherHost.answer(QStringLiteral("/submit"), LoopbackHttpServer::Answer::json("{}"));
    for (const int status : {301, 302, 307, 308}) {
        SCOPED_TRACE(status);
        m_server.redirect(QStringLiteral("/submit"), m_otherHost.url(QStringLiteral("/submit")).toEncoded(), status);
        const LogCapture log("com.quelvox.app.Feedback");
        EXPECT_EQ(send(), false);
        EXPECT_TRUE(log.contains(QStringLiteral("Feedback submission failed: bad status")));
    }
    EXPECT_TRUE(m_otherHost.requests().isEmpty());
}

TEST_F(FeedbackServiceTest, NoAnswerOrNoServerIsAFailure) {
    const struct {
        const char* name;
        std::function<void(FeedbackServiceTest&, FeedbackService::Environment&)> arrange;
    } cases[] = {
        {"refused",
         [](FeedbackServiceTest& t, FeedbackService::Environment&) {
             t.m_defaults.setString(
                 FeedbackService::kEndpointKey,
                 QStringLiteral("https://127.0.0.1:%1/submit").arg(LoopbackHttpServer::refusedPort()));
         }},
        {"untrusted certificate",
         [](FeedbackServiceTest&, FeedbackService::Environment& environment) {
             environment.tls = TestCertificates::untrustingConfiguration();
         }},
    };
    m_server.answer(QStringLiteral("/submit"), LoopbackHttpServer::Answer::json("{}"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeedbackService::Environment adjusted = environment();
        c.arrange(*this, adjusted);
        const LogCapture log("com.quelvox.app.Feedback");
        const auto result = startTask(FeedbackService::submit(adjusted, QStringLiteral("a@b.c"), QStringLiteral("m")));
        ASSERT_TRUE(eventually([&] { return result->has_value(); }));
        EXPECT_EQ(**result, false);
        EXPECT_TRUE(log.contains(QStringLiteral("Feedback submission failed: "))) << log.everything().toStdString();
        EXPECT_TRUE(m_server.requestsTo(QStringLiteral("/submit")).isEmpty());
    }
}

TEST_F(FeedbackServiceTest, AServerSilentForFifteenSecondsEndsTheSend) {
    m_server.answer(QStringLiteral("/submit"), LoopbackHttpServer::Answer::json("{}").hold());
    const LogCapture log("com.quelvox.app.Feedback");
    const auto result = startTask(FeedbackService::submit(environment(), QString(), QStringLiteral("m")));
    ASSERT_TRUE(eventually([&] { return m_server.pausedCount() == 1; }));
    m_clock.advanceSeconds(FeedbackService::kTimeoutSeconds - 0.1);
    FakeClock::flushQueuedWork();
    EXPECT_FALSE(result->has_value()) << "still waiting just before the limit";
    m_clock.advanceSeconds(0.1);
    ASSERT_TRUE(eventually([&] { return result->has_value(); }));
    EXPECT_EQ(**result, false);
    EXPECT_TRUE(log.contains(QStringLiteral("Feedback submission failed: no answer within 15 seconds")))
        << log.everything().toStdString();
    m_server.release();
}

TEST_F(FeedbackServiceTest, WithoutAUsableAddressNothingIsSent) {
    const QString port = QString::number(m_server.port());
    const QString addresses[] = {
        QString(),
        QStringLiteral("not an address"),
        QStringLiteral("http://127.0.0.1:%1/submit").arg(port),
        QStringLiteral("https://127.0.0.1:%1/feedback").arg(port),
        QStringLiteral("https://127.0.0.1:%1/submit?to=elsewhere").arg(port),
        QStringLiteral("https://user:secret@127.0.0.1:%1/submit").arg(port),
    };
    m_server.answer(QStringLiteral("*"), LoopbackHttpServer::Answer::json("{}"));
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        m_defaults.setString(FeedbackService::kEndpointKey, address);
        const LogCapture log("com.quelvox.app.Feedback");
        const auto result = startTask(FeedbackService::submit(environment(), QString(), QStringLiteral("m")));
        ASSERT_TRUE(result->has_value()) << "answered at once";
        EXPECT_EQ(**result, false);
        EXPECT_EQ(log.messages(), QStringList{QStringLiteral("Feedback submission failed: no feedback address")});
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(FeedbackServiceTest, NeitherTheAddressNorTheMessageIsLogged) {
    const QString email = QStringLiteral("secret.person@example.org");
    const QString message = QStringLiteral("my private words");
    const LogCapture log;  // every category of the app
    m_server.answerOnce(QStringLiteral("/submit"), LoopbackHttpServer::Answer::json("{}"));
    m_server.answerOnce(QStringLiteral("/submit"), LoopbackHttpServer::Answer::text("no", 500));
    EXPECT_EQ(send(email, message), true);
    EXPECT_EQ(send(email, message), false);
    EXPECT_FALSE(log.everything().contains(QStringLiteral("secret.person")));
    EXPECT_FALSE(log.everything().contains(QStringLiteral("private words")));
}

TEST(FeedbackServiceDefaults, TheBuildsAddressIsTheSettingsDefault) {
    QTemporaryDir home;
    UserDefaults defaults(home.filePath(QStringLiteral("defaults.json")));
    BundleInfo bundle;
    bundle.feedbackUrl = QStringLiteral("https://feedback.quelvox.example/submit");
    BundleInfo::replaceMain(bundle);
    FeedbackService::registerDefaults(defaults);
    BundleInfo::restoreMain();
    EXPECT_EQ(FeedbackService::endpoint(defaults), QUrl(QStringLiteral("https://feedback.quelvox.example/submit")));
    defaults.setString(FeedbackService::kEndpointKey, QStringLiteral("https://mine.example/submit"));
    EXPECT_EQ(FeedbackService::endpoint(defaults), QUrl(QStringLiteral("https://mine.example/submit")));
}

}  // namespace
