/*
 * Sends a request through one Qt network manager and turns whatever happens first into a single
 * result. In fetch the reply's handlers, a deadline call and the cancellation token race to settle
 * one shared FirstResult, and the first to do so fixes the outcome. Body bytes gather in a shared
 * buffer and go into a Response only when the reply finishes. After the wait, the deadline, the
 * callback and the connections are taken down before the reply is let go.
 */
#include "polish/LoopbackHttpClient.h"

#include "platform/base/Clock.h"
#include "platform/base/FirstResult.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

using FetchOutcome = LoopbackHttpClient::FetchResult;

// Qt's own errors below 200 and its protocol errors mean no usable HTTP answer arrived (refused, closed
// half-way, not HTTP); content and server errors come with a status, which the caller judges.
bool isTransportError(QNetworkReply::NetworkError error) {
    // A refused connection is code 1 and counts as transport; a 404 is code 203 and does not, so
    // it reaches the caller as a Response.
    const int code = static_cast<int>(error);
    return (code > 0 && code < 200) || (code > 300 && code < 400);
}

// Never gives 0, which would switch Qt's transfer timeout off; the negated test also catches NaN.
// Rounding up turns 0.0004 s into 1 ms, and the cap of a day, 86,400,000 ms, fits an int.
int milliseconds(double seconds) {
    if (!(seconds > 0)) {
        return 1;
    }
    return static_cast<int>(std::min(std::ceil(seconds * 1000.0), 24.0 * 3600 * 1000));
}

}  // namespace

LoopbackHttpClient::LoopbackHttpClient(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_manager(new QNetworkAccessManager(this)) {
    m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // A redirect therefore comes back as an ordinary Response with its 3xx status.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Without a cookie jar of its own the manager would keep cookies for the life of the process.
    m_manager->setCookieJar(nullptr);
}

LoopbackHttpClient::~LoopbackHttpClient() = default;

QCoro::Task<LoopbackHttpClient::FetchResult> LoopbackHttpClient::fetch(Request request, double hardDeadlineSeconds,
                                                                       CancellationToken cancel) {
    if (cancel.isCancelled()) {
        co_return FetchError::cancelled();
    }

    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(milliseconds(request.timeLimitSeconds));
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }

    QNetworkReply* reply = m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    // The reply can be destroyed during the wait, so the code that may run later reaches it
    // through this guard.
    QPointer<QNetworkReply> guard(reply);
    auto first = FirstResult<FetchOutcome>::make();
    auto body = std::make_shared<QByteArray>();

    // Deciding before aborting: abort() emits finished at once, and that handler must find it decided.
    const auto abortWith = [first, guard](FetchError error) {
        if (!first->resume(std::move(error))) {
            return;
        }
        if (QNetworkReply* live = guard.data()) {
            live->abort();
        }
    };

    const QMetaObject::Connection reading = connect(reply, &QNetworkReply::readyRead, reply, [reply, body, abortWith] {
        // Tested before reading, so the excess is never copied into the buffer; exactly 4 MiB is
        // still accepted.
        if (body->size() + reply->bytesAvailable() > kMaxBodyBytes) {
            abortWith(FetchError::tooLarge());
            return;
        }
        body->append(reply->readAll());
    });
    const QMetaObject::Connection finishing = connect(reply, &QNetworkReply::finished, reply, [reply, body, first] {
        // An abort from abortWith also ends up here, with its reason already recorded.
        if (first->isDecided()) {
            return;
        }
        const QNetworkReply::NetworkError error = reply->error();
        if (error == QNetworkReply::OperationCanceledError) {
            // Nobody here aborted it, so Qt's idle limit of the request ran out.
            first->resume(FetchError::timedOut(FetchError::Limit::request));
            return;
        }
        if (isTransportError(error)) {
            first->resume(FetchError::transport(reply->errorString()));
            return;
        }
        // Bytes may still be waiting that readyRead did not take, so the cap applies to this last
        // read too.
        if (body->size() + reply->bytesAvailable() > kMaxBodyBytes) {
            first->resume(FetchError::tooLarge());
            return;
        }
        body->append(reply->readAll());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        first->resume(Response{status.isValid() ? status.toInt() : -1, *body});
    });

    // One timer serves both limits, and this remembers which to report. A hard deadline of 120 s
    // gives a 60 s timer reported as exchange; 10 s, or exactly 60 s, is reported as hardDeadline.
    const bool exchangeFirst = kExchangeLimitSeconds < hardDeadlineSeconds;
    const double deadline = exchangeFirst ? kExchangeLimitSeconds : hardDeadlineSeconds;
    ScheduledCall deadlineCall = m_clock.schedule(Clock::seconds(deadline), nullptr, [abortWith, exchangeFirst] {
        abortWith(FetchError::timedOut(exchangeFirst ? FetchError::Limit::exchange : FetchError::Limit::hardDeadline));
    });
    const std::uint64_t cancelId = cancel.onCancel([abortWith] { abortWith(FetchError::cancelled()); });

    FetchOutcome outcome = co_await FirstResult<FetchOutcome>::wait(first);

    deadlineCall.cancel();
    cancel.removeCallback(cancelId);
    // Disconnected before the abort below, which would otherwise call the finished handler again.
    disconnect(reading);
    disconnect(finishing);
    if (QNetworkReply* live = guard.data()) {
        if (live->isRunning()) {
            live->abort();
        }
        // Deferred because the wait may have ended inside one of the reply's own signals.
        live->deleteLater();
    }
    co_return outcome;
}
