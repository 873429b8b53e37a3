// What polish itself costs a dictation on top of the chat server's own work: finding the server, the
// owner check of its port, building the request, the HTTP exchange over loopback, decoding, tidying and
// judging the reply. The server here answers at once with a recorded reply (the dictation, tidied) and
// measures how long it took to answer each request; that time is subtracted, so what remains is ours.
// "cold" starts every polish with a new service (no known server, a new connection), "warm" reuses one.
#include "QtBenchMain.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"
#include "polish/LocalPolishService.h"
#include "polish/PortOwnerCheck.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

const QString kSentence = QStringLiteral(
    "so we should move the weekly meeting to thursday at three thirty and send the notes to everyone before then");

QString dictationOf(int words) {
    const QStringList pool = kSentence.split(u' ');
    QStringList out;
    for (int i = 0; i < words; ++i) {
        out << pool[i % pool.size()];
    }
    return out.join(u' ');
}

// The tidied dictation a model would send back: a capital and a full stop, no new words.
QString tidied(const QString& dictation) {
    return dictation.left(1).toUpper() + dictation.mid(1) + u'.';
}

// A chat server on its own thread that answers the model list and every chat request with a fixed body,
// and adds up the nanoseconds between a request's last byte and its answer's last byte.
class CannedServer : public QObject {
public:
    explicit CannedServer(QByteArray chatBody) : m_chatBody(std::move(chatBody)) {
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            this, [this] { start(); }, Qt::BlockingQueuedConnection);
    }
    ~CannedServer() override {
        QMetaObject::invokeMethod(
            this, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_port; }
    std::atomic<long long> handlingNanoseconds{0};

private:
    void start() {
        m_server = new QTcpServer;
        m_server->listen(QHostAddress::LocalHost);
        m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket, buffer] { serve(socket, *buffer); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void serve(QTcpSocket* socket, QByteArray& buffer) {
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        const auto received = SteadyClock::now();
        qsizetype length = 0;
        for (const QByteArray& line : buffer.left(headerEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                length = line.mid(15).trimmed().toLongLong();
            }
        }
        if (buffer.size() < headerEnd + 4 + length) {
            return;
        }
        const bool chat = buffer.startsWith("POST");
        buffer.remove(0, headerEnd + 4 + length);
        const QByteArray body = chat ? m_chatBody : QByteArray(R"({"data":[{"id":"llama-3.2-3b-instruct"}]})");
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body);
        socket->flush();
        handlingNanoseconds +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - received).count();
    }

    QThread m_thread;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    QByteArray m_chatBody;
};

QString runPolish(LocalPolishService& service, const QString& text) {
    std::optional<QString> result;
    [](LocalPolishService& polish, QString input, std::optional<QString>& into) -> QCoro::Task<> {
        QString out = co_await polish.polish(input, LocalPolishMode::cleanup, 30);
        into = out;
    }(service, text, result);
    const QDeadlineTimer limit(10000);
    while (!result && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return result.value_or(QString());
}

void BM_PolishOverhead(benchmark::State& state) {
    const int words = static_cast<int>(state.range(0));
    const bool warm = state.range(1) != 0;
    const QString dictation = dictationOf(words);
    const QString expected = tidied(dictation);
    QByteArray content = expected.toUtf8();
    CannedServer server(R"({"id":"chatcmpl-1","object":"chat.completion","choices":[{"index":0,"message":{"role":)"
                        R"("assistant","content":")" +
                        content + R"("},"finish_reason":"stop"}],"usage":{}})");

    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("server"));
    defaults.setString(QStringLiteral("LocalPolishModel"), QStringLiteral("llama-3.2-3b-instruct"));
    LocalPolishService::Options options;
    options.candidates = {
        {QUrl(QStringLiteral("http://127.0.0.1:%1/v1").arg(server.port())), QStringLiteral("LM Studio"), false}};
    options.lmsCandidatePaths = {};
    auto service = std::make_unique<LocalPolishService>(Clock::system(), defaults, options);
    if (warm && runPolish(*service, dictation) != expected) {
        state.SkipWithError("the warm-up polish was not accepted");
        return;
    }

    for (auto _ : state) {
        if (!warm) {
            service = std::make_unique<LocalPolishService>(Clock::system(), defaults, options);
        }
        server.handlingNanoseconds = 0;
        const auto start = SteadyClock::now();
        const QString polished = runPolish(*service, dictation);
        const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
        if (polished != expected) {
            state.SkipWithError("the rewrite was not accepted");
            return;
        }
        state.SetIterationTime(elapsed - static_cast<double>(server.handlingNanoseconds.load()) / 1e9);
    }
    state.SetLabel(QStringLiteral("%1 words, %2").arg(words).arg(warm ? "warm" : "cold").toStdString());
}
BENCHMARK(BM_PolishOverhead)
    ->ArgsProduct({{30, 300}, {0, 1}})
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// The owner check before every chat request reads the kernel's socket tables; its share of the above.
void BM_PortOwnerCheck(benchmark::State& state) {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PortOwnerCheck::check(server.serverPort(), PortOwnerCheck::systemTablePaths(),
                                                       PortOwnerCheck::systemLoginDefsPath(),
                                                       PortOwnerCheck::currentUid()));
    }
}
BENCHMARK(BM_PortOwnerCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // One line per polish would drown the figures.
    return runQtBenchmarks<QCoreApplication>(argc, argv, QStringLiteral("com.quelvox.app.*.info=false"));
}
