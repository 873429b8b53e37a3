#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QThread>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

class LoopbackHttpWorker;
struct LoopbackHttpShared;

// An HTTP/1.1 server on 127.0.0.1 (or another loopback address) and a free port, started by the test
// that owns it and gone with it; in TLS mode it speaks HTTPS with the certificate it is given
// (TestCertificates makes one for 127.0.0.1 and 127.0.0.2).
// It answers on its own thread, so a client that blocks the test's thread is still served; every
// method here may be called from the test's thread at any time.
//
// Per path (no query) it serves one of:
//   - a file or a byte array, with ETag, Last-Modified, Range and If-Range (serveFile, serveBytes);
//   - a redirect (redirect);
//   - scripted answers (answer, answerOnce): held until released, paused half-way, cut off, not HTTP at
//     all, or endless.
// Unknown paths get the answer registered for "*" if any, else 404. Every request is recorded byte for
// byte. Nothing is ever logged: requests may carry dictated text.
class LoopbackHttpServer {
public:
    using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray raw;  // exactly the bytes received: request line, headers and body
        QByteArray method;
        QByteArray target;  // path and query as sent
        QByteArray version;
        HeaderList headers;
        QByteArray body;     // chunked bodies decoded
        int connection = 0;  // which accepted connection carried it (1, 2, …)

        // The path without query, percent-decoded.
        QString path() const;
        // The first header of that name, case-insensitively; empty when absent.
        QByteArray header(QByteArrayView name) const;
        bool hasHeader(QByteArrayView name) const;
    };

    struct Answer {
        int status = 200;
        HeaderList headers;
        QByteArray body;
        bool held = false;       // nothing is written until release()
        qint64 stallAfter = -1;  // body bytes written before pausing until release()
        qint64 closeAfter = -1;  // body bytes written before the connection is closed
        QByteArray raw;          // when set: written as it stands instead of an HTTP answer, then closed
        bool endless = false;    // the body is sent again and again, without a length, until the client goes

        static Answer json(QByteArray body, int status = 200);
        static Answer text(QByteArray body, int status = 200, QByteArray contentType = "text/plain");
        static Answer notHttp(QByteArray bytes);
        static Answer endlessStream(QByteArray chunk, QByteArray contentType = "application/octet-stream");

        Answer& header(QByteArray name, QByteArray value);
        Answer& hold();
        Answer& stallAfterBytes(qint64 bytes);
        Answer& closeAfterBytes(qint64 bytes);
        Answer& closeHalfWay();  // cut after half the body
    };

    enum class RangeHandling {
        Honour,      // 206 for a satisfiable single range (and a matching If-Range), else 200 or 416
        Ignore,      // always the whole body with 200
        WrongStart,  // a ranged request gets 206 from byte 0, whatever it asked for
    };

    struct FileOptions {
        QByteArray etag;  // as sent, quotes included; empty: derived from the content or size and time
        bool sendEtag = true;
        bool sendLastModified = true;
        RangeHandling ranges = RangeHandling::Honour;
        qint64 stallAfter = -1;  // body bytes of one answer before pausing until release()
        qint64 closeAfter = -1;  // body bytes of one answer before the connection is closed
    };

    struct Options {
        QHostAddress address = QHostAddress::LocalHost;
        std::optional<QSslConfiguration> tls;  // the server's certificate and key: HTTPS
    };

    LoopbackHttpServer() : LoopbackHttpServer(Options()) {}
    explicit LoopbackHttpServer(Options options);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" (https in TLS mode, the server's address) followed by the path.
    QUrl url(const QString& path = QStringLiteral("/")) const;
    // A loopback port nothing listens on (taken and let go at once), for refused connections.
    static quint16 refusedPort();

    // Serves the file from disk, read in pieces while it is sent (any size).
    void serveFile(const QString& path, const QString& filePath) { serveFile(path, filePath, FileOptions()); }
    void serveFile(const QString& path, const QString& filePath, FileOptions options);
    void serveBytes(const QString& path, QByteArray content) { serveBytes(path, std::move(content), FileOptions()); }
    void serveBytes(const QString& path, QByteArray content, FileOptions options);
    // Location is sent as given: absolute, relative or another scheme.
    void redirect(const QString& path, QByteArray location, int status = 302);
    // The standing answer for every request to the path.
    void answer(const QString& path, Answer answer);
    // Answers the next request to the path once; queued ones go before the standing answer.
    void answerOnce(const QString& path, Answer answer);
    // Forgets whatever the path served.
    void remove(const QString& path);

    // Every answer paused now (held, or stalled after some bytes) continues.
    void release();
    // Answers paused right now.
    int pausedCount() const;

    QList<Request> requests() const;
    QList<Request> requestsTo(const QString& path) const;
    void clearRequests();
    int connectionCount() const;  // accepted since the start
    int openConnections() const;
    qint64 bodyBytesSent() const;  // body bytes written, all answers together

private:
    std::shared_ptr<LoopbackHttpShared> m_shared;
    QThread m_thread;
    LoopbackHttpWorker* m_worker = nullptr;
    quint16 m_port = 0;
    QString m_origin;  // scheme, host and port
};
