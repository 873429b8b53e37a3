/*
 * Fetches one address into a QIODevice as a coroutine, with limits on size, redirects and silence.
 * run() resets the state, registers the cancellation and calls send(), then waits; the reply's
 * signals drive onReadyRead() and onFinished(), and a redirect leads back to send() with a new
 * reply. Success, failure, cancellation and silence all meet in end(), which keeps the first
 * outcome, drops the reply and wakes run(). The sink must live until run() finishes, and one
 * transfer serves one run() at a time, since they share the members.
 */
#include "platform/update/UpdateTransfer.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// What the network may hold in memory before the socket waits for us.
constexpr qint64 kReadBufferBytes = 1024 * 1024;
constexpr qint64 kReadPieceBytes = 256 * 1024;

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(443) == b.port(443);
}

UpdateError failure(UpdateError::Kind kind, QString description) {
    return UpdateError{kind, std::move(description)};
}

}  // namespace

// Waits for the transfer's end. The waiting coroutine is resumed on a later turn of the event loop,
// never from inside a signal of the reply or the transfer: it may well destroy the transfer at once.
class UpdateTransfer::Completion {
public:
    explicit Completion(UpdateTransfer& transfer) : m_transfer(transfer) {}
    // True when end() ran before the wait began, as with an early cancellation; end() found no
    // waiter then, so suspending would wait forever.
    bool await_ready() const noexcept { return m_transfer.m_done; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { m_transfer.m_waiter = waiter; }
    void await_resume() const noexcept {}

private:
    UpdateTransfer& m_transfer;
};

UpdateTransfer::UpdateTransfer(QNetworkAccessManager& network, Clock& clock, QSslConfiguration tls, QObject* parent)
    : QObject(parent), m_network(network), m_clock(clock), m_tls(std::move(tls)) {}

UpdateTransfer::~UpdateTransfer() {
    // The callback and the timer capture `this`, so both go before the members they use.
    m_token.removeCallback(m_cancelCallback);
    m_quietCheck.cancel();
    dropReply();
}

QCoro::Task<UpdateTransfer::Outcome> UpdateTransfer::run(Request request, QIODevice& sink, CancellationToken token,
                                                         Progress progress) {
    m_request = std::move(request);
    m_sink = &sink;
    m_progress = std::move(progress);
    m_redirects = 0;
    m_received = 0;
    // Must be reset before the callback is registered, because end() ignores calls while m_done is
    // set.
    m_done = false;
    m_outcome = {};
    m_token = token;
    m_cancelCallback = m_token.onCancel(
        [this] { end(failure(UpdateError::Kind::cancelled, QStringLiteral("The update was canceled."))); });
    // The callback may already have run during onCancel() for a cancelled token; then no request
    // is sent.
    if (!m_done) {
        send(m_request.url);
    }
    co_await Completion(*this);
    m_token.removeCallback(m_cancelCallback);
    m_cancelCallback = 0;
    co_return m_outcome;
}

void UpdateTransfer::send(const QUrl& url) {
    QNetworkRequest request(url);
    // Qt must not follow redirects itself, or takeRedirect() could not check each target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!m_tls.isNull()) {
        request.setSslConfiguration(m_tls);
    }
    QNetworkReply* reply = m_network.get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    m_reply = reply;
    m_bodyAccepted = false;
    // The captured pointer is compared with m_reply so that a signal of a reply replaced by a
    // redirect cannot act on its successor.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_reply) {
            onReadyRead();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == m_reply) {
            onFinished();
        }
    });
    m_lastActivity = m_clock.monotonicNow();
    // After a redirect the earlier check is still pending and is kept; checkQuiet() works from
    // m_lastActivity, which was just renewed.
    if (!m_quietCheck.isPending()) {
        m_quietCheck = m_clock.schedule(Clock::seconds(kQuietSeconds), this, [this] { checkQuiet(); });
    }
}

// Returns true when the redirect was dealt with, whether followed or refused through end(), so the
// caller must stop in both cases. Without an HTTP status toInt() gives 0 and the answer is false.
bool UpdateTransfer::takeRedirect() {
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) {
        return false;
    }
    const QUrl target =
        m_reply->url().resolved(m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    // Counted before comparing, so exactly kMaximumRedirects are followed and the next one fails.
    // The origin below is compared with the first address, not the previous hop.
    if (++m_redirects > kMaximumRedirects) {
        end(failure(
            UpdateError::Kind::network,
            QStringLiteral("%1 was redirected more than %2 times.").arg(m_request.subject).arg(kMaximumRedirects)));
    } else if (m_request.redirects == Redirects::sameOrigin && !sameOrigin(target, m_request.url)) {
        end(failure(UpdateError::Kind::feed,
                    QStringLiteral("%1 moved to another server (%2).").arg(m_request.subject, target.host())));
    } else if (target.scheme() != QLatin1String("https") || target.host().isEmpty()) {
        end(failure(UpdateError::Kind::download,
                    QStringLiteral("%1 moved to an address that is not secure.").arg(m_request.subject)));
    } else {
        // The old reply has to go first, since send() overwrites m_reply and nothing else would
        // delete it.
        dropReply();
        send(target);
    }
    return true;
}

void UpdateTransfer::onReadyRead() {
    if (m_done) {
        return;
    }
    m_lastActivity = m_clock.monotonicNow();
    QNetworkReply* reply = m_reply.data();
    // The status is judged once per reply, before a byte is written, so an error page does not
    // reach the sink.
    if (!m_bodyAccepted) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400) {
            return;  // a redirect's body is not the answer
        }
        if (status < 200 || status >= 300) {
            end(failure(UpdateError::Kind::network,
                        QStringLiteral("The update server answered with status %1.").arg(status)));
            return;
        }
        m_bodyAccepted = true;
    }
    while (!m_done && reply->bytesAvailable() > 0) {
        const QByteArray piece = reply->read(kReadPieceBytes);
        m_received += piece.size();
        // Checked before writing, so the sink never holds more than allowed: with 100 bytes
        // announced and 90 written, a piece of 20 makes 110 and ends the transfer at 90. A
        // negative exactBytes means no length was announced.
        if (m_request.exactBytes >= 0 && m_received > m_request.exactBytes) {
            end(failure(m_request.sizeError, QStringLiteral("%1 is longer than the announced %2 bytes.")
                                                 .arg(m_request.subject)
                                                 .arg(m_request.exactBytes)));
            return;
        }
        if (m_received > m_request.maximumBytes) {
            end(failure(
                m_request.sizeError,
                QStringLiteral("%1 is larger than %2 bytes.").arg(m_request.subject).arg(m_request.maximumBytes)));
            return;
        }
        // Catches a partial write as well as the -1 of a failed one.
        if (m_sink->write(piece) != piece.size()) {
            end(failure(UpdateError::Kind::install,
                        QStringLiteral("%1 cannot be saved: %2").arg(m_request.subject, m_sink->errorString())));
            return;
        }
    }
    if (m_progress) {
        m_progress(m_received);
    }
}

void UpdateTransfer::onFinished() {
    if (m_done) {
        return;
    }
    QNetworkReply* reply = m_reply.data();
    if (!m_bodyAccepted && takeRedirect()) {
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A status of 400 or more tells more than Qt's error text; otherwise, as when no
        // connection came about, that text is used.
        end(failure(UpdateError::Kind::network,
                    status >= 400
                        ? QStringLiteral("The update server answered with status %1.").arg(status)
                        : QStringLiteral("The update server could not be reached: %1").arg(reply->errorString())));
        return;
    }
    // The last bytes may still sit in the reply's buffer. They must be drained before the length
    // is compared, and draining can itself end the transfer.
    onReadyRead();
    if (m_done) {
        return;
    }
    // onReadyRead() also leaves this false for a 3xx status. One that takeRedirect() does not
    // follow, such as 304, fails here instead of passing as an empty download.
    if (!m_bodyAccepted) {
        // An empty answer sends no data to read; its status still counts.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300) {
            end(failure(UpdateError::Kind::network,
                        QStringLiteral("The update server answered with status %1.").arg(status)));
            return;
        }
    }
    // Too many bytes already ended the transfer, so a difference here means too few.
    if (m_request.exactBytes >= 0 && m_received != m_request.exactBytes) {
        end(failure(m_request.sizeError, QStringLiteral("%1 arrived with %2 of its %3 bytes.")
                                             .arg(m_request.subject)
                                             .arg(m_received)
                                             .arg(m_request.exactBytes)));
        return;
    }
    end({});
}

void UpdateTransfer::checkQuiet() {
    if (m_done) {
        return;
    }
    const Clock::Duration quiet = m_clock.monotonicNow() - m_lastActivity;
    const Clock::Duration limit = Clock::seconds(kQuietSeconds);
    if (quiet >= limit) {
        end(failure(UpdateError::Kind::network,
                    QStringLiteral("The update server sent nothing for %1 seconds.").arg(kQuietSeconds)));
        return;
    }
    // Waits only for the rest of the limit: with a limit of, say, 60 seconds and data 45 seconds
    // ago, the next check comes in 15.
    m_quietCheck = m_clock.schedule(limit - quiet, this, [this] { checkQuiet(); });
}

void UpdateTransfer::end(Outcome outcome) {
    if (m_done) {
        return;
    }
    // Set before the reply is aborted, so that whatever that triggers finds the transfer already
    // over.
    m_done = true;
    m_outcome = std::move(outcome);
    m_quietCheck.cancel();
    dropReply();
    // Taking the handle out ensures it is resumed once. The resumption is deferred because callers
    // such as onFinished() still read members after end() returns.
    if (const std::coroutine_handle<> waiter = std::exchange(m_waiter, {})) {
        QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
    }
}

void UpdateTransfer::dropReply() {
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        // abort() emits finished(), so the signals are cut first. deleteLater() is needed because
        // this often runs inside one of the reply's own signals.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}
