#pragma once

#include "platform/base/CancellationToken.h"
#include "platform/base/Clock.h"
#include "platform/base/Result.h"
#include "platform/update/UpdateError.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <coroutine>
#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// One https download of the updater (the feed, an archive) into a device. Redirects are followed here,
// not by the network layer, so that each target is checked first: the feed may move only within its
// own origin, an archive to any https address. The body may not exceed its limit, nor, when its length
// is announced, differ from it; a transfer that receives nothing for 30 s ends. Main thread only.
class UpdateTransfer : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaximumRedirects = 5;
    // A server that sends nothing for this long has gone.
    static constexpr double kQuietSeconds = 30.0;

    enum class Redirects { sameOrigin, anyHttps };

    struct Request {
        QUrl url;
        Redirects redirects = Redirects::sameOrigin;
        qint64 maximumBytes = 0;
        qint64 exactBytes = -1;  // the announced length, or -1
        // What the errors call it ("The update feed") and what kind of failure a wrong size is.
        QString subject;
        UpdateError::Kind sizeError = UpdateError::Kind::download;
    };

    using Outcome = Result<void, UpdateError>;
    using Progress = std::function<void(qint64 received)>;

    UpdateTransfer(QNetworkAccessManager& network, Clock& clock, QSslConfiguration tls, QObject* parent = nullptr);
    ~UpdateTransfer() override;

    // Writes the body into `sink`; ends early when `token` is cancelled.
    QCoro::Task<Outcome> run(Request request, QIODevice& sink, CancellationToken token, Progress progress = {});

private:
    class Completion;

    void send(const QUrl& url);
    bool takeRedirect();
    void onReadyRead();
    void onFinished();
    void checkQuiet();
    void end(Outcome outcome);
    void dropReply();

    QNetworkAccessManager& m_network;
    Clock& m_clock;
    QSslConfiguration m_tls;
    Request m_request;
    QIODevice* m_sink = nullptr;
    Progress m_progress;
    QPointer<QNetworkReply> m_reply;
    int m_redirects = 0;
    qint64 m_received = 0;
    bool m_bodyAccepted = false;
    bool m_done = true;
    Outcome m_outcome;
    Clock::Instant m_lastActivity{0};
    ScheduledCall m_quietCheck;
    CancellationToken m_token;
    std::uint64_t m_cancelCallback = 0;
    std::coroutine_handle<> m_waiter;
};
