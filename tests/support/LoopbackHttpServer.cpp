/*
 * Runs a scripted HTTP server on a thread of its own, so a test can block in its client code while
 * answers, pauses and cuts go on. The public calls fill a route table in a shared block. The
 * worker accepts sockets on the server's thread and gives each a connection object, which parses
 * requests, takes the route's answer and writes it piece by piece. One mutex guards the routes and
 * the request log, and the counters are atomic. Work on live connections, such as release() and
 * the shutdown, is handed to the server's thread, and the caller waits until it is done.
 */
#include "support/LoopbackHttpServer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <deque>
#include <optional>
#include <variant>

namespace {

constexpr qint64 kWriteAhead = 256 * 1024;  // bytes queued on a socket before waiting for it to drain
// The most that is read from the source at once, so a long file is streamed rather than loaded
// whole.
constexpr qint64 kPiece = 64 * 1024;

// HTTP dates are in English and in GMT, hence the C locale and the conversion to UTC before the
// fixed "GMT".
QByteArray httpDate(const QDateTime& time) {
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // Clients go by the number, so a status without a phrase of its own still gets a
        // well-formed status line.
        return "Status";
    }
}

// Both validators are computed when the route is set, not for each request: a file changed later
// is served with its new bytes but its old ETag and date.
struct FileRoute {
    QString filePath;  // empty: content below
    QByteArray content;
    QByteArray etag;
    QByteArray lastModified;
    LoopbackHttpServer::FileOptions options;
};

struct RedirectRoute {
    QByteArray location;
    int status = 302;
};

using Standing = std::variant<std::monostate, LoopbackHttpServer::Answer, FileRoute, RedirectRoute>;

// Queued answers go before the standing one. A route that only ever had queued answers keeps the
// empty state and counts as absent once they are used up.
struct Route {
    Standing standing;
    std::deque<LoopbackHttpServer::Answer> once;
};

// A range the client may get: [first, last] of a body of `total` bytes.
struct ByteRange {
    qint64 first = 0;
    qint64 last = 0;
};

// Parses "bytes=a-b", "bytes=a-" and "bytes=-n". Several ranges are not served (nullopt: the whole
// body); an unsatisfiable one gives first > last.
std::optional<ByteRange> parseRange(const QByteArray& header, qint64 total) {
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes=") || value.contains(',')) {
        return std::nullopt;
    }
    const QByteArray spec = value.mid(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    if (dash < 0) {
        return std::nullopt;
    }
    bool firstOk = false;
    bool lastOk = false;
    const QByteArray firstText = spec.left(dash).trimmed();
    const QByteArray lastText = spec.mid(dash + 1).trimmed();
    if (firstText.isEmpty()) {
        // The last n bytes: "bytes=-500" of 2000 gives 1500 to 1999. A suffix longer than the body
        // is clamped to all of it.
        const qint64 suffix = lastText.toLongLong(&lastOk);
        if (!lastOk || suffix <= 0) {
            return ByteRange{1, 0};
        }
        return ByteRange{qMax<qint64>(0, total - suffix), total - 1};
    }
    const qint64 first = firstText.toLongLong(&firstOk);
    qint64 last = lastText.isEmpty() ? total - 1 : lastText.toLongLong(&lastOk);
    if (!firstOk || (!lastText.isEmpty() && !lastOk) || first < 0) {
        return std::nullopt;
    }
    // Of 1000 bytes, "bytes=1000-" starts past the end and "bytes=5-2" runs backwards; both give
    // the pair 1, 0, which startFile() answers with 416.
    if (first >= total || last < first) {
        return ByteRange{1, 0};
    }
    // An end past the body is allowed and cut back: "bytes=900-5000" of 1000 gives 900 to 999.
    last = qMin(last, total - 1);
    return ByteRange{first, last};
}

}  // namespace

// Shared by the test's thread and the server's, and kept alive by whichever holds it last. The
// mutex covers routes and requests; the counters can be polled without it.
struct LoopbackHttpShared {
    mutable QMutex mutex;
    QHash<QString, Route> routes;
    QList<LoopbackHttpServer::Request> requests;
    std::atomic<int> connections{0};
    std::atomic<int> open{0};
    std::atomic<int> paused{0};
    std::atomic<qint64> bodyBytes{0};

    // What to answer for a request, taken under the lock (a queued answer is used up).
    Standing take(const QString& path) {
        QMutexLocker lock(&mutex);
        // The exact path goes first and "*" is asked only when that path has neither a queued nor
        // a standing answer. What is returned is the caller's own, so changing the route later
        // does not touch an answer already under way.
        for (const QString& key : {path, QStringLiteral("*")}) {
            auto it = routes.find(key);
            if (it == routes.end()) {
                continue;
            }
            if (!it->once.empty()) {
                LoopbackHttpServer::Answer answer = std::move(it->once.front());
                it->once.pop_front();
                return answer;
            }
            if (!std::holds_alternative<std::monostate>(it->standing)) {
                return it->standing;
            }
        }
        return std::monostate{};
    }
};

// One accepted connection: reads requests one after another and writes each answer, pausing and
// cutting where the script says. Lives on the server's thread.
class LoopbackHttpConnection : public QObject {
public:
    LoopbackHttpConnection(QTcpSocket* socket, std::shared_ptr<LoopbackHttpShared> shared, int number)
        : m_socket(socket), m_shared(std::move(shared)), m_number(number) {
        // As a child, the socket is destroyed together with this connection.
        m_socket->setParent(this);
        QObject::connect(m_socket, &QTcpSocket::readyRead, this, [this] { readRequests(); });
        QObject::connect(m_socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        // A TLS socket hands the plain bytes on at once; what waits is the encrypted backlog.
        if (auto* tls = qobject_cast<QSslSocket*>(m_socket)) {
            QObject::connect(tls, &QSslSocket::encryptedBytesWritten, this, [this] { pump(); });
        }
        QObject::connect(m_socket, &QTcpSocket::disconnected, this, [this] { finish(); });
        QObject::connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
            // An error that leaves the socket connected does not end the connection.
            if (m_socket->state() != QAbstractSocket::ConnectedState) {
                finish();
            }
        });
    }

    ~LoopbackHttpConnection() override {
        // The socket is destroyed after this body has run and may still emit signals then; cutting
        // them keeps finish() from running on a half-destroyed object. A connection deleted while
        // paused also gives its place in the paused count back.
        m_socket->disconnect(this);
        setPaused(false);
    }

    void release() {
        if (m_paused) {
            setPaused(false);
            // Without this, pump() would stop again at the same byte. It also means that an answer
            // both held and given a stall point runs past that point after one release; a cut
            // point stays in force.
            m_stallAt = -1;
            pump();
        }
    }

private:
    // Requests are taken only in Reading. Writing covers one answer, paused or not, Closing waits
    // for the queued bytes to leave, and Done means the socket has ended.
    enum class Phase { Reading, Writing, Closing, Done };

    void setPaused(bool paused) {
        // The shared count moves only on a real change, so a repeated call cannot count one pause
        // twice.
        if (paused != m_paused) {
            m_paused = paused;
            m_shared->paused += paused ? 1 : -1;
        }
    }

    void finish() {
        // The disconnected signal and the error handler can both report the same end; this keeps
        // the open count from dropping twice.
        if (m_phase == Phase::Done) {
            return;
        }
        m_phase = Phase::Done;
        setPaused(false);
        m_source.reset();
        --m_shared->open;
        // Deletion is put off because this runs inside a signal of the socket that the object
        // owns.
        deleteLater();
    }

    void closeAfterWriting() {
        // Set before disconnecting: the disconnected signal may come at once, and finish() must
        // have the last word on the phase.
        m_phase = Phase::Closing;
        setPaused(false);
        // Bytes already queued are still sent before the socket closes, so the client gets what
        // was written ahead of a cut.
        m_socket->disconnectFromHost();
    }

    void readRequests() {
        m_input += m_socket->readAll();
        // Input that arrives during an answer stays in the buffer, so pipelined requests are
        // answered in order. A short answer can be complete when respond() returns, with the phase
        // back at Reading, and the loop then takes the next request directly.
        while (m_phase == Phase::Reading) {
            std::optional<LoopbackHttpServer::Request> request = parseOne();
            if (!request) {
                return;
            }
            {
                // Logged before the answer starts, so a test that has seen any of the answer finds
                // its request in the log.
                QMutexLocker lock(&m_shared->mutex);
                m_shared->requests.append(*request);
            }
            respond(*request);
        }
    }

    // Takes one whole request off the input, or nothing while it is still arriving.
    std::optional<LoopbackHttpServer::Request> parseOne() {
        // Nothing is removed from the input until the request is complete, so each call starts
        // again at its first byte.
        const qsizetype headEnd = m_input.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return std::nullopt;
        }
        LoopbackHttpServer::Request request;
        request.connection = m_number;
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes
        // off. value() gives an empty field where the start line has too few words.
        const QList<QByteArray> lines = m_input.left(headEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.target = start.value(1);
        request.version = start.value(2);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0) {
                request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
            }
        }
        qsizetype end = headEnd + 4;
        if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
            // Size line, data, CRLF … until a zero size and the blank line after any trailers.
            qsizetype at = end;
            for (;;) {
                const qsizetype lineEnd = m_input.indexOf("\r\n", at);
                if (lineEnd < 0) {
                    return std::nullopt;
                }
                bool ok = false;
                // Chunk sizes are hexadecimal and may carry an extension after a semicolon:
                // "1a;x=y" announces 26 bytes.
                const qint64 size = m_input.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok) {
                    return std::nullopt;
                }
                at = lineEnd + 2;
                if (size == 0) {
                    const qsizetype trailerEnd = m_input.indexOf("\r\n", at);
                    if (trailerEnd < 0) {
                        return std::nullopt;
                    }
                    if (trailerEnd == at) {
                        end = at + 2;
                        break;
                    }
                    at = trailerEnd + 2;
                    continue;
                }
                // The data is followed by its own CRLF, so a chunk of 26 bytes needs 28 in the
                // buffer.
                if (m_input.size() < at + size + 2) {
                    return std::nullopt;
                }
                request.body += m_input.mid(at, size);
                at += size + 2;
            }
        } else {
            // A missing length converts to 0, so such a request ends with its head.
            const qint64 length = request.header("Content-Length").toLongLong();
            if (m_input.size() < end + length) {
                return std::nullopt;
            }
            request.body = m_input.mid(end, length);
            end += length;
        }
        // The raw copy keeps the bytes as they came, chunk framing included, while body holds the
        // decoded data. What follows in the buffer belongs to the next request.
        request.raw = m_input.left(end);
        m_input.remove(0, end);
        return request;
    }

    void respond(const LoopbackHttpServer::Request& request) {
        m_head = request.method == "HEAD";
        // An HTTP/1.0 request is closed after its answer even if it asks to keep the connection.
        m_keepAlive = request.version == "HTTP/1.1" && request.header("Connection").toLower() != "close";
        Standing standing = m_shared->take(request.path());
        if (auto* answer = std::get_if<LoopbackHttpServer::Answer>(&standing)) {
            startAnswer(*answer);
        } else if (auto* file = std::get_if<FileRoute>(&standing)) {
            startFile(*file, request);
        } else if (auto* redirect = std::get_if<RedirectRoute>(&standing)) {
            // A redirect has an empty body and takes the same way out as a scripted answer.
            LoopbackHttpServer::Answer moved = LoopbackHttpServer::Answer::text("", redirect->status);
            moved.header("Location", redirect->location);
            startAnswer(moved);
        } else {
            startAnswer(LoopbackHttpServer::Answer::text("Not found", 404));
        }
    }

    void startAnswer(const LoopbackHttpServer::Answer& answer) {
        m_phase = Phase::Writing;
        m_stallAt = answer.stallAfter;
        m_closeAt = answer.closeAfter;
        m_sent = 0;
        m_endless = answer.endless;
        // Raw bytes take the place of the head. The close point of 0 makes pump() close right
        // after them, whatever the request said about keeping the connection.
        if (!answer.raw.isEmpty()) {
            m_pendingHead = answer.raw;
            m_remaining = 0;
            m_closeAt = 0;
        } else {
            QByteArray head =
                "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
            bool hasLength = false;
            bool hasType = false;
            for (const auto& [name, value] : answer.headers) {
                // A Content-Length from the script is sent as it stands and replaces the computed
                // one, so a test can announce a length that differs from the body.
                hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
                hasType = hasType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
                head += name + ": " + value + "\r\n";
            }
            if (!hasType && !answer.body.isEmpty()) {
                head += "Content-Type: application/octet-stream\r\n";
            }
            if (answer.endless) {
                // An endless body has no length to announce, so only the end of the connection can
                // mark its end.
                m_keepAlive = false;
                head += "Connection: close\r\n";
            } else if (!hasLength) {
                head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            }
            if (!m_keepAlive && !answer.endless) {
                head += "Connection: close\r\n";
            }
            m_pendingHead = head + "\r\n";
            // The head for HEAD still announces the full length, but no body follows.
            m_remaining = m_head ? 0 : answer.body.size();
        }
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(answer.body);
        buffer->open(QIODevice::ReadOnly);
        m_source = std::move(buffer);
        // With an empty body, the rewind in pump() would leave nothing to send each time and its
        // loop would never end.
        if (m_endless && (answer.body.isEmpty() || m_head)) {
            m_endless = false;  // nothing to repeat: the answer ends with its head
        }
        // Must come before pump(), so that a held answer sends nothing, not even its head, until
        // release().
        setPaused(answer.held);
        pump();
    }

    void startFile(const FileRoute& route, const LoopbackHttpServer::Request& request) {
        std::unique_ptr<QIODevice> source;
        if (route.filePath.isEmpty()) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(route.content);
            source = std::move(buffer);
        } else {
            source = std::make_unique<QFile>(route.filePath);
        }
        // The file is opened anew for each request, so one deleted since the route was set gives a
        // 404.
        if (!source->open(QIODevice::ReadOnly)) {
            startAnswer(LoopbackHttpServer::Answer::text("Gone", 404));
            return;
        }
        const qint64 total = source->size();
        const LoopbackHttpServer::FileOptions& options = route.options;

        int status = 200;
        qint64 first = 0;
        // For an empty file this is -1, which makes the length below come out as 0.
        qint64 last = total - 1;
        const QByteArray rangeHeader = request.header("Range");
        if (!rangeHeader.isEmpty() && options.ranges != LoopbackHttpServer::RangeHandling::Ignore) {
            const QByteArray ifRange = request.header("If-Range");
            // If-Range needs a strong validator equal to ours; otherwise the whole body, fresh.
            bool validatorMatches = true;
            if (!ifRange.isEmpty()) {
                // A validator that the route does not send is never accepted here. On a mismatch
                // the range is dropped and the client gets a 200 with the whole body.
                validatorMatches =
                    !ifRange.startsWith("W/") && ((options.sendEtag && ifRange == route.etag) ||
                                                  (options.sendLastModified && ifRange == route.lastModified));
            }
            const std::optional<ByteRange> range = parseRange(rangeHeader, total);
            if (validatorMatches && range) {
                if (range->first > range->last) {
                    LoopbackHttpServer::Answer refused = LoopbackHttpServer::Answer::text("", 416);
                    // The star form stands for no range and tells the client the real size.
                    refused.header("Content-Range", "bytes */" + QByteArray::number(total));
                    startAnswer(refused);
                    return;
                }
                status = 206;
                // With WrongStart, "bytes=100-" of 1000 is answered with "bytes 0-999/1000": head
                // and body agree with each other, but not with the request.
                first = options.ranges == LoopbackHttpServer::RangeHandling::WrongStart ? 0 : range->first;
                last = range->last;
            }
        }

        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
        head += "Content-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\n";
        // Both ends are inclusive, hence the 1: bytes 100 to 999 are 900 bytes.
        head += "Content-Length: " + QByteArray::number(last - first + 1) + "\r\n";
        if (status == 206) {
            head += "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' +
                    QByteArray::number(total) + "\r\n";
        }
        if (options.sendEtag) {
            head += "ETag: " + route.etag + "\r\n";
        }
        if (options.sendLastModified) {
            head += "Last-Modified: " + route.lastModified + "\r\n";
        }
        if (!m_keepAlive) {
            head += "Connection: close\r\n";
        }
        source->seek(first);
        m_phase = Phase::Writing;
        m_pendingHead = head + "\r\n";
        m_remaining = m_head ? 0 : last - first + 1;
        m_source = std::move(source);
        m_sent = 0;
        m_stallAt = options.stallAfter;
        m_closeAt = options.closeAfter;
        m_endless = false;
        pump();
    }

    // Bytes written but not yet on their way: plain ones, and for TLS the encrypted ones too.
    qint64 backlog() const {
        const auto* tls = qobject_cast<const QSslSocket*>(m_socket);
        // Counting only the plain bytes, pump() could take a TLS socket for empty and load a large
        // body into memory in one go.
        return m_socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
    }

    // Writes while the socket has room, up to the next pause or cut.
    void pump() {
        // Called at the start of an answer, on release and whenever the socket has sent something,
        // so it may come when nothing is to be written.
        if (m_phase != Phase::Writing || m_paused) {
            return;
        }
        // The head goes out once and is not counted in m_sent, so a stall or cut point of 0 takes
        // effect right after it.
        if (!m_pendingHead.isEmpty()) {
            m_socket->write(m_pendingHead);
            m_pendingHead.clear();
        }
        while (backlog() < kWriteAhead) {
            // Checked before the stall, so the cut wins when both points are the same.
            if (m_closeAt >= 0 && m_sent >= m_closeAt) {
                closeAfterWriting();
                return;
            }
            if (m_stallAt >= 0 && m_sent >= m_stallAt) {
                setPaused(true);
                return;
            }
            if (m_remaining == 0) {
                if (m_endless) {
                    // One copy of the body is through; the next starts from its beginning, while
                    // m_sent runs on across the copies.
                    m_source->seek(0);
                    m_remaining = m_source->size();
                    continue;
                }
                m_source.reset();
                if (m_keepAlive) {
                    m_phase = Phase::Reading;
                    // Requests that came during the answer may bring no further readyRead, so the
                    // buffer has to be looked at again. The call is queued because readRequests()
                    // may itself be further up the stack.
                    QMetaObject::invokeMethod(
                        this, [this] { readRequests(); }, Qt::QueuedConnection);
                } else {
                    closeAfterWriting();
                }
                return;
            }
            qint64 want = qMin(kPiece, m_remaining);
            // The read is trimmed to land exactly on the point: a stall after 100000 bytes gives
            // pieces of 65536 and 34464. The checks above make sure that something is left to
            // read.
            if (m_stallAt >= 0) {
                want = qMin(want, m_stallAt - m_sent);
            }
            if (m_closeAt >= 0) {
                want = qMin(want, m_closeAt - m_sent);
            }
            const QByteArray piece = m_source->read(want);
            // The announced length can no longer be met, so the connection cannot be used for
            // another answer.
            if (piece.isEmpty()) {
                closeAfterWriting();  // the file shrank under us
                return;
            }
            m_socket->write(piece);
            m_sent += piece.size();
            m_remaining -= piece.size();
            m_shared->bodyBytes += piece.size();
        }
    }

    QTcpSocket* m_socket;
    std::shared_ptr<LoopbackHttpShared> m_shared;
    int m_number;
    Phase m_phase = Phase::Reading;
    QByteArray m_input;
    QByteArray m_pendingHead;
    std::unique_ptr<QIODevice> m_source;
    // What is left of the body, or of the current copy of an endless one.
    qint64 m_remaining = 0;
    // Body bytes of this answer, which the stall and cut points are measured against.
    qint64 m_sent = 0;
    // -1 means no such point, as for the cut below; 0 is a real one.
    qint64 m_stallAt = -1;
    qint64 m_closeAt = -1;
    bool m_endless = false;
    bool m_paused = false;
    bool m_head = false;
    bool m_keepAlive = true;
};

// Owns the listening socket and the connections, all on the server's thread.
class LoopbackHttpWorker : public QObject {
public:
    LoopbackHttpWorker(std::shared_ptr<LoopbackHttpShared> shared, const std::optional<QSslConfiguration>& tls)
        : m_shared(std::move(shared)) {
        if (tls) {
            // The server must be a child of the worker, so that moveToThread() takes it along to
            // the server's thread.
            auto* server = new QSslServer(this);
            server->setSslConfiguration(*tls);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // A TLS connection is pending only once its handshake is done, after newConnection.
        const auto accept = [this] {
            // Both signals may announce the same socket. Emptying the queue each time takes each
            // one once, and the later call finds nothing.
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                ++m_shared->open;
                // Numbers start at 1 and are copied into the requests, so a test can tell whether
                // two of them shared a connection.
                const int number = ++m_shared->connections;
                m_connections.append(new LoopbackHttpConnection(socket, m_shared, number));
            }
        };
        QObject::connect(m_server, &QTcpServer::newConnection, this, accept);
        QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, this, accept);
    }

    quint16 listen(const QHostAddress& address) {
        // Port 0 lets the system choose a free port, which is read back afterwards.
        m_server->listen(address, 0);
        return m_server->serverPort();
    }

    void release() {
        for (const QPointer<LoopbackHttpConnection>& connection : std::as_const(m_connections)) {
            // Connections delete themselves when their socket ends, which turns their entry here
            // to null.
            if (LoopbackHttpConnection* live = connection.data()) {
                live->release();
            }
        }
        // Dead entries are dropped after the loop, so the list does not change while it is walked.
        m_connections.removeAll(nullptr);
    }

    void stop() {
        m_server->close();
        for (const QPointer<LoopbackHttpConnection>& connection : std::as_const(m_connections)) {
            // The sockets go with their connections, so this has to run on the server's thread,
            // where they live.
            delete connection.data();
        }
        m_connections.clear();
    }

private:
    std::shared_ptr<LoopbackHttpShared> m_shared;
    QTcpServer* m_server = nullptr;
    QList<QPointer<LoopbackHttpConnection>> m_connections;
};

QString LoopbackHttpServer::Request::path() const {
    // A target that is only a path borrows an origin to become a full URL; an absolute one, as
    // sent to a proxy, is parsed as it is. The query is left out, so "/a?b=1" finds the route
    // "/a".
    return QUrl::fromEncoded(target.startsWith('/') ? "http://127.0.0.1" + target : target).path();
}

QByteArray LoopbackHttpServer::Request::header(QByteArrayView name) const {
    // Names match in any letter case and the first match wins. A missing header and an empty one
    // both give an empty value; hasHeader() tells them apart.
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool LoopbackHttpServer::Request::hasHeader(QByteArrayView name) const {
    for (const auto& header : headers) {
        if (QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

LoopbackHttpServer::Answer LoopbackHttpServer::Answer::json(QByteArray body, int status) {
    return text(std::move(body), status, "application/json");
}

LoopbackHttpServer::Answer LoopbackHttpServer::Answer::text(QByteArray body, int status, QByteArray contentType) {
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.headers.append({"Content-Type", std::move(contentType)});
    return answer;
}

LoopbackHttpServer::Answer LoopbackHttpServer::Answer::notHttp(QByteArray bytes) {
    Answer answer;
    answer.raw = bytes.isEmpty() ? QByteArray("SSH-2.0-OpenSSH_9.2\r\n") : std::move(bytes);
    return answer;
}

LoopbackHttpServer::Answer LoopbackHttpServer::Answer::endlessStream(QByteArray chunk, QByteArray contentType) {
    // The chunk is repeated until the client leaves, a cut point is reached or the server stops.
    Answer answer = text(std::move(chunk), 200, std::move(contentType));
    answer.endless = true;
    return answer;
}

LoopbackHttpServer::Answer& LoopbackHttpServer::Answer::header(QByteArray name, QByteArray value) {
    // Adds without replacing: a Content-Type set on top of the one from text() is sent as a second
    // line.
    headers.append({std::move(name), std::move(value)});
    return *this;
}

LoopbackHttpServer::Answer& LoopbackHttpServer::Answer::hold() {
    held = true;
    return *this;
}

LoopbackHttpServer::Answer& LoopbackHttpServer::Answer::stallAfterBytes(qint64 bytes) {
    stallAfter = bytes;
    return *this;
}

LoopbackHttpServer::Answer& LoopbackHttpServer::Answer::closeAfterBytes(qint64 bytes) {
    closeAfter = bytes;
    return *this;
}

LoopbackHttpServer::Answer& LoopbackHttpServer::Answer::closeHalfWay() {
    // Worked out from the body as it is now: 11 bytes are cut after 5, while the computed
    // Content-Length still says 11.
    closeAfter = body.size() / 2;
    return *this;
}

LoopbackHttpServer::LoopbackHttpServer(Options options) : m_shared(std::make_shared<LoopbackHttpShared>()) {
    m_thread.setObjectName(QStringLiteral("LoopbackHttpServer"));
    m_worker = new LoopbackHttpWorker(m_shared, options.tls);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    // Needs the thread's event loop, so it comes after start(). Waiting here keeps the captured
    // options alive and has the port set before the origin is built.
    QMetaObject::invokeMethod(
        m_worker, [this, &options] { m_port = m_worker->listen(options.address); }, Qt::BlockingQueuedConnection);
    m_origin = QStringLiteral("%1://%2:%3")
                   .arg(options.tls ? QStringLiteral("https") : QStringLiteral("http"), options.address.toString())
                   .arg(m_port);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The order matters: connections are deleted on their own thread while its event loop still
    // runs, then the thread ends, and only then can the worker be deleted from here.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->stop(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_worker;  // its thread has ended: nothing of it runs any more
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    // The slash is added only here. Route keys are compared as given, so apart from "*" they need
    // to start with one.
    return QUrl(m_origin + (path.startsWith('/') ? path : '/' + path));
}

quint16 LoopbackHttpServer::refusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    // With the listener closed again, connecting to this port is refused as long as nothing else
    // takes it.
    probe.close();
    return port;
}

void LoopbackHttpServer::serveFile(const QString& path, const QString& filePath, FileOptions options) {
    const QFileInfo info(filePath);
    FileRoute route;
    route.filePath = info.absoluteFilePath();
    route.lastModified = httpDate(info.lastModified());
    // Size and change time in hex: a file of 4096 bytes gets "1000-…". The quotes are part of an
    // ETag, so one given in the options must bring its own.
    route.etag = options.etag.isEmpty() ? '"' + QByteArray::number(info.size(), 16) + '-' +
                                              QByteArray::number(info.lastModified().toMSecsSinceEpoch(), 16) + '"'
                                        : options.etag;
    route.options = std::move(options);
    QMutexLocker lock(&m_shared->mutex);
    // Only the standing answer is replaced; answers queued for this path are still given first.
    m_shared->routes[path].standing = std::move(route);
}

void LoopbackHttpServer::serveBytes(const QString& path, QByteArray content, FileOptions options) {
    FileRoute route;
    // The tag comes from the content, so serving the same bytes again gives the same ETag. It is
    // computed before the content is moved away.
    route.etag = options.etag.isEmpty()
                     ? '"' + QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex().left(16) + '"'
                     : options.etag;
    route.lastModified = httpDate(QDateTime::currentDateTimeUtc());
    route.content = std::move(content);
    route.options = std::move(options);
    QMutexLocker lock(&m_shared->mutex);
    m_shared->routes[path].standing = std::move(route);
}

void LoopbackHttpServer::redirect(const QString& path, QByteArray location, int status) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->routes[path].standing = RedirectRoute{std::move(location), status};
}

void LoopbackHttpServer::answer(const QString& path, Answer answer) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->routes[path].standing = std::move(answer);
}

void LoopbackHttpServer::answerOnce(const QString& path, Answer answer) {
    QMutexLocker lock(&m_shared->mutex);
    // Each call adds one answer for one request, used in the order of the calls.
    m_shared->routes[path].once.push_back(std::move(answer));
}

void LoopbackHttpServer::remove(const QString& path) {
    QMutexLocker lock(&m_shared->mutex);
    // Drops the queued answers along with the standing one; an answer already being written goes
    // on.
    m_shared->routes.remove(path);
}

void LoopbackHttpServer::release() {
    // Sockets may be used only on their own thread. On return, the connections that were paused
    // have been resumed.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->release(); }, Qt::BlockingQueuedConnection);
}

int LoopbackHttpServer::pausedCount() const {
    return m_shared->paused;
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests;
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requestsTo(const QString& path) const {
    QList<Request> matching;
    // Walks the copy made by requests(), so the lock is not held while the targets are parsed.
    for (const Request& request : requests()) {
        if (request.path() == path) {
            matching.append(request);
        }
    }
    return matching;
}

void LoopbackHttpServer::clearRequests() {
    QMutexLocker lock(&m_shared->mutex);
    // Only the log is emptied; the connection and byte counters run on.
    m_shared->requests.clear();
}

int LoopbackHttpServer::connectionCount() const {
    return m_shared->connections;
}

int LoopbackHttpServer::openConnections() const {
    // Drops when the server's thread notices the disconnect, so it can lag a little behind a
    // client that has just closed.
    return m_shared->open;
}

qint64 LoopbackHttpServer::bodyBytesSent() const {
    // Counts body bytes when they are handed to a socket, without heads or raw answers; the client
    // may not have received them all yet.
    return m_shared->bodyBytes;
}
