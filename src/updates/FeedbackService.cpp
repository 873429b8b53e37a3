#include "updates/FeedbackService.h"

#include "platform/base/BundleInfo.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

QUELVOX_LOGGING_CATEGORY(lcFeedback, "Feedback")

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
};

}  // namespace

FeedbackService::Environment FeedbackService::Environment::standard() {
    static auto* network = new QNetworkAccessManager;
    Environment environment;
    environment.network = network;
    environment.clock = &Clock::system();
    environment.defaults = &UserDefaults::standard();
    return environment;
}

void FeedbackService::registerDefaults(UserDefaults& defaults) {
    defaults.registerDefaults({{kEndpointKey, BundleInfo::main().feedbackUrl}});
}

QUrl FeedbackService::endpoint(const UserDefaults& defaults) {
    const QUrl url(defaults.string(kEndpointKey).trimmed(), QUrl::StrictMode);
    const bool usable = url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
                        url.path() == QLatin1String("/submit") && !url.hasQuery() && !url.hasFragment() &&
                        url.userInfo().isEmpty();
    return usable ? url : QUrl();
}

QCoro::Task<bool> FeedbackService::submit(QString email, QString message) {
    QCoro::Task<bool> sending = submit(Environment::standard(), std::move(email), std::move(message));
    co_return co_await std::move(sending);
}

QCoro::Task<bool> FeedbackService::submit(Environment environment, QString email, QString message) {
    const QUrl address = endpoint(*environment.defaults);
    if (address.isEmpty()) {
        qCWarning(lcFeedback) << "Feedback submission failed: no feedback address";
        co_return false;
    }
    const BundleInfo& bundle = BundleInfo::main();
    const QString shortVersion = bundle.shortVersion.value_or(QStringLiteral("?"));
    const QString buildNumber = bundle.buildNumber.value_or(QStringLiteral("?"));
    const QJsonObject object{
        {QStringLiteral("email"), email},
        {QStringLiteral("message"), message},
        {QStringLiteral("version"), QStringLiteral("%1 (%2)").arg(shortVersion, buildNumber)},
        {QStringLiteral("platform"), QStringLiteral("Linux")},
    };
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);

    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("User-Agent"), QStringLiteral("Quelvox/%1").arg(shortVersion).toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!environment.tls.isNull()) {
        request.setSslConfiguration(environment.tls);
    }
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(environment.network->post(request, body));
    QNetworkReply* const pending = reply.get();

    // The body is drained and dropped; past the limit the answer's status is all that counts.
    bool answerCutShort = false;
    qint64 answerBytes = 0;
    QObject::connect(pending, &QNetworkReply::readyRead, pending, [pending, &answerCutShort, &answerBytes] {
        answerBytes += pending->skip(pending->bytesAvailable());
        if (answerBytes > kMaximumAnswerBytes && !answerCutShort) {
            answerCutShort = true;
            pending->abort();
        }
    });
    bool timedOut = false;
    ScheduledCall timeout = environment.clock->schedule(Clock::seconds(kTimeoutSeconds), pending, [pending, &timedOut] {
        timedOut = true;
        pending->abort();
    });
    if (!pending->isFinished()) {
        auto finished = qCoro(pending, &QNetworkReply::finished);
        co_await std::move(finished);
    }
    timeout.cancel();

    const QVariant statusAttribute = pending->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (timedOut) {
        qCWarning(lcFeedback).nospace() << "Feedback submission failed: no answer within " << kTimeoutSeconds
                                        << " seconds";
        co_return false;
    }
    if (status == 0 || (pending->error() != QNetworkReply::NoError && !answerCutShort && status < 300)) {
        qCWarning(lcFeedback).noquote() << "Feedback submission failed:" << pending->errorString();
        co_return false;
    }
    if (status < 200 || status > 299) {
        qCWarning(lcFeedback).nospace() << "Feedback submission failed: bad status (" << status << ")";
        co_return false;
    }
    qCInfo(lcFeedback) << "Feedback submitted successfully";
    co_return true;
}
