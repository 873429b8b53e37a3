#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificates.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray numbered(int size) {
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>('a' + i % 26));
    }
    return bytes;
}

struct Reply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentRange;
    QUrl finalUrl;
};

Reply fetch(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& verb = "GET",
            const QByteArray& upload = {}) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A custom "HEAD" would wait for the body its length announces.
    std::unique_ptr<QNetworkReply> reply(verb == "HEAD" ? manager.head(request)
                                                        : manager.sendCustomRequest(request, verb, upload));
    EXPECT_TRUE(eventually([&] { return reply->isFinished(); }));
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    result.body = reply->readAll();
    result.contentRange = reply->rawHeader("Content-Range");
    result.finalUrl = reply->url();
    return result;
}

TEST(LoopbackHttpServer, ServesRangesAsTheValidatorsAllow) {
    const QByteArray content = numbered(1000);
    struct Case {
        const char* name;
        LoopbackHttpServer::RangeHandling handling;
        QByteArray range;
        QByteArray ifRange;  // "etag" and "date" stand for the server's own validators
        int status;
        qint64 first;  // of the body sent
        qint64 size;
    };
    using RH = LoopbackHttpServer::RangeHandling;
    const Case cases[] = {
        {"no range", RH::Honour, {}, {}, 200, 0, 1000},
        {"open range", RH::Honour, "bytes=600-", {}, 206, 600, 400},
        {"closed range", RH::Honour, "bytes=10-19", {}, 206, 10, 10},
        {"suffix range", RH::Honour, "bytes=-100", {}, 206, 900, 100},
        {"matching etag", RH::Honour, "bytes=600-", "etag", 206, 600, 400},
        {"matching date", RH::Honour, "bytes=600-", "date", 206, 600, 400},
        {"stale etag", RH::Honour, "bytes=600-", "\"old\"", 200, 0, 1000},
        {"weak etag", RH::Honour, "bytes=600-", "W/etag", 200, 0, 1000},
        {"several ranges", RH::Honour, "bytes=0-1,5-6", {}, 200, 0, 1000},
        {"beyond the end", RH::Honour, "bytes=1000-", {}, 416, 0, 0},
        {"ranges ignored", RH::Ignore, "bytes=600-", {}, 200, 0, 1000},
        {"wrong start", RH::WrongStart, "bytes=600-", {}, 206, 0, 1000},
    };

    LoopbackHttpServer server;
    QNetworkAccessManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer::FileOptions options;
        options.ranges = c.handling;
        options.etag = "\"v1\"";
        server.serveBytes(QStringLiteral("/model.bin"), content, options);

        const Reply head = fetch(manager, QNetworkRequest(server.url(QStringLiteral("/model.bin"))), "HEAD");
        ASSERT_EQ(head.status, 200);
        QNetworkRequest request(server.url(QStringLiteral("/model.bin")));
        if (!c.range.isEmpty()) {
            request.setRawHeader("Range", c.range);
        }
        QByteArray ifRange = c.ifRange;
        if (ifRange == "etag") {
            ifRange = "\"v1\"";
        } else if (ifRange == "W/etag") {
            ifRange = "W/\"v1\"";
        } else if (ifRange == "date") {
            server.clearRequests();
            std::unique_ptr<QNetworkReply> probe(
                manager.head(QNetworkRequest(server.url(QStringLiteral("/model.bin")))));
            ASSERT_TRUE(eventually([&] { return probe->isFinished(); }));
            ifRange = probe->rawHeader("Last-Modified");
            ASSERT_FALSE(ifRange.isEmpty());
        }
        if (!ifRange.isEmpty()) {
            request.setRawHeader("If-Range", ifRange);
        }
        const Reply reply = fetch(manager, request);
        EXPECT_EQ(reply.status, c.status);
        if (c.status != 416) {
            EXPECT_EQ(reply.body, content.mid(c.first, c.size));
        }
        if (c.status == 206) {
            EXPECT_EQ(reply.contentRange, "bytes " + QByteArray::number(c.first) + '-' +
                                              QByteArray::number(c.first + c.size - 1) + "/1000");
        }
    }
}

TEST(LoopbackHttpServer, RecordsRequestsByteForByteAndKeepsTheConnection) {
    LoopbackHttpServer server;
    server.answer(QStringLiteral("/v1/chat/completions"), LoopbackHttpServer::Answer::json(R"({"ok":true})"));
    QNetworkAccessManager manager;
    QNetworkRequest request(server.url(QStringLiteral("/v1/chat/completions?stream=false")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray body = R"({"messages":[{"role":"user","content":"caf\u00e9 ✓"}]})";

    const Reply first = fetch(manager, request, "POST", body);
    const Reply second = fetch(manager, request, "POST", body);

    EXPECT_EQ(first.body, R"({"ok":true})");
    EXPECT_EQ(second.status, 200);
    const QList<LoopbackHttpServer::Request> requests = server.requestsTo(QStringLiteral("/v1/chat/completions"));
    ASSERT_EQ(requests.size(), 2);
    const LoopbackHttpServer::Request& recorded = requests.front();
    EXPECT_EQ(recorded.method, "POST");
    EXPECT_EQ(recorded.target, "/v1/chat/completions?stream=false");
    EXPECT_EQ(recorded.body, body);
    EXPECT_EQ(recorded.header("content-type"), "application/json");
    EXPECT_TRUE(recorded.raw.startsWith("POST /v1/chat/completions?stream=false HTTP/1.1\r\n"));
    EXPECT_TRUE(recorded.raw.endsWith("\r\n\r\n" + body));
    EXPECT_EQ(requests[1].connection, requests[0].connection) << "the second request reuses the connection";
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(LoopbackHttpServer, OnceAnswersGoFirstThenTheStandingOneThenNotFound) {
    LoopbackHttpServer server;
    server.answer(QStringLiteral("/api/tags"), LoopbackHttpServer::Answer::json("standing"));
    server.answerOnce(QStringLiteral("/api/tags"), LoopbackHttpServer::Answer::json("first", 500));
    server.answerOnce(QStringLiteral("/api/tags"), LoopbackHttpServer::Answer::json("second", 503));
    QNetworkAccessManager manager;
    const QNetworkRequest request(server.url(QStringLiteral("/api/tags")));

    const Reply a = fetch(manager, request);
    const Reply b = fetch(manager, request);
    const Reply c = fetch(manager, request);
    const Reply elsewhere = fetch(manager, QNetworkRequest(server.url(QStringLiteral("/v1/models"))));

    EXPECT_EQ(std::make_pair(a.status, a.body), std::make_pair(500, QByteArray("first")));
    EXPECT_EQ(std::make_pair(b.status, b.body), std::make_pair(503, QByteArray("second")));
    EXPECT_EQ(std::make_pair(c.status, c.body), std::make_pair(200, QByteArray("standing")));
    EXPECT_EQ(elsewhere.status, 404);

    server.answer(QStringLiteral("*"), LoopbackHttpServer::Answer::json("anything"));
    EXPECT_EQ(fetch(manager, QNetworkRequest(server.url(QStringLiteral("/v1/models")))).body, "anything");
}

TEST(LoopbackHttpServer, FollowsRedirectsToTheFile) {
    LoopbackHttpServer server;
    server.serveBytes(QStringLiteral("/files/model.bin"), "model bytes");
    server.redirect(QStringLiteral("/model.bin"), "/hop");
    server.redirect(QStringLiteral("/hop"), server.url(QStringLiteral("/files/model.bin")).toEncoded(), 307);
    QNetworkAccessManager manager;

    const Reply reply = fetch(manager, QNetworkRequest(server.url(QStringLiteral("/model.bin"))));

    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "model bytes");
    EXPECT_EQ(reply.finalUrl.path(), QStringLiteral("/files/model.bin"));
    for (const char* path : {"/model.bin", "/hop", "/files/model.bin"}) {
        EXPECT_FALSE(server.requestsTo(QString::fromLatin1(path)).isEmpty()) << path;
    }
}

TEST(LoopbackHttpServer, HeldAndStalledAnswersWaitForRelease) {
    LoopbackHttpServer server;
    server.answer(QStringLiteral("/held"), LoopbackHttpServer::Answer::json("late").hold());
    LoopbackHttpServer::FileOptions stalling;
    stalling.stallAfter = 300;
    server.serveBytes(QStringLiteral("/stalled"), numbered(1000), stalling);
    QNetworkAccessManager manager;

    std::unique_ptr<QNetworkReply> held(manager.get(QNetworkRequest(server.url(QStringLiteral("/held")))));
    std::unique_ptr<QNetworkReply> stalled(manager.get(QNetworkRequest(server.url(QStringLiteral("/stalled")))));
    ASSERT_TRUE(eventually([&] { return server.pausedCount() == 2 && stalled->bytesAvailable() == 300; }));
    EXPECT_FALSE(held->isFinished());
    EXPECT_FALSE(stalled->isFinished());
    EXPECT_EQ(held->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 0) << "not even the head is sent";

    server.release();

    ASSERT_TRUE(eventually([&] { return held->isFinished() && stalled->isFinished(); }));
    EXPECT_EQ(held->readAll(), "late");
    EXPECT_EQ(stalled->readAll(), numbered(1000));
    EXPECT_EQ(server.pausedCount(), 0);
}

TEST(LoopbackHttpServer, BrokenAnswersFailTheClient) {
    struct Case {
        const char* name;
        LoopbackHttpServer::Answer answer;
        QByteArray received;  // what the client read before the failure
    };
    const Case cases[] = {
        {"closed half-way", LoopbackHttpServer::Answer::json("0123456789").closeHalfWay(), "01234"},
        {"cut after the head", LoopbackHttpServer::Answer::json("0123456789").closeAfterBytes(0), ""},
        {"not HTTP", LoopbackHttpServer::Answer::notHttp("220 mail.example.com ESMTP\r\n"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        server.answer(QStringLiteral("/x"), c.answer);
        QNetworkAccessManager manager;

        const Reply reply = fetch(manager, QNetworkRequest(server.url(QStringLiteral("/x"))));

        EXPECT_NE(reply.error, QNetworkReply::NoError);
        EXPECT_EQ(reply.body, c.received);
        EXPECT_TRUE(eventually([&] { return server.openConnections() == 0; }));
    }
}

TEST(LoopbackHttpServer, EndlessAnswerRunsUntilTheClientLeaves) {
    LoopbackHttpServer server;
    server.answer(QStringLiteral("/stream"),
                  LoopbackHttpServer::Answer::endlessStream("data: {}\n\n", "text/event-stream"));
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(server.url(QStringLiteral("/stream")))));
    qint64 received = 0;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { received += reply->readAll().size(); });

    ASSERT_TRUE(eventually([&] { return received > 4 * 1024 * 1024; }));
    EXPECT_FALSE(reply->isFinished());
    EXPECT_EQ(server.openConnections(), 1);

    reply->abort();

    EXPECT_TRUE(eventually([&] { return server.openConnections() == 0; })) << "the server notices the client leave";
}

TEST(LoopbackHttpServer, SpeaksHttpsToClientsThatTrustItsAuthority) {
    const TestCertificates& certificates = TestCertificates::shared();
    for (const char* address : {"127.0.0.1", "127.0.0.2"}) {
        SCOPED_TRACE(address);
        LoopbackHttpServer server({QHostAddress(QString::fromLatin1(address)), certificates.serverConfiguration()});
        server.serveBytes(QStringLiteral("/file"), numbered(100));
        EXPECT_EQ(server.url(QStringLiteral("/file")).toString(),
                  QStringLiteral("https://%1:%2/file").arg(QString::fromLatin1(address)).arg(server.port()));
        for (const bool trusting : {true, false}) {
            QNetworkAccessManager manager;  // a fresh one: Qt reuses pooled TLS connections across requests
            QNetworkRequest request(server.url(QStringLiteral("/file")));
            request.setSslConfiguration(trusting ? certificates.trustingConfiguration()
                                                 : TestCertificates::untrustingConfiguration());
            const Reply reply = fetch(manager, request);
            EXPECT_EQ(reply.error, trusting ? QNetworkReply::NoError : QNetworkReply::SslHandshakeFailedError);
            EXPECT_EQ(reply.body, trusting ? numbered(100) : QByteArray());
        }
    }
}

TEST(LoopbackHttpServer, AnEndlessHttpsAnswerRunsUntilTheClientLeaves) {
    LoopbackHttpServer server({QHostAddress::LocalHost, TestCertificates::shared().serverConfiguration()});
    server.answer(QStringLiteral("/stream"), LoopbackHttpServer::Answer::endlessStream(QByteArray(4096, 'x')));
    QNetworkAccessManager manager;
    QNetworkRequest request(server.url(QStringLiteral("/stream")));
    request.setSslConfiguration(TestCertificates::shared().trustingConfiguration());
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    qint64 received = 0;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { received += reply->readAll().size(); });
    ASSERT_TRUE(eventually([&] { return received > 4 * 1024 * 1024; }));
    reply->abort();
    EXPECT_TRUE(eventually([&] { return server.openConnections() == 0; }));
}

TEST(LoopbackHttpServer, RefusedPortRefuses) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, LoopbackHttpServer::refusedPort());
    EXPECT_FALSE(socket.waitForConnected(5000));
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

}  // namespace
