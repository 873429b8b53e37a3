#pragma once

#include "platform/base/CancellationToken.h"
#include "platform/base/Result.h"
#include "polish/FetchError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QUrl>

#include <utility>

class Clock;
class QNetworkAccessManager;

// HTTP to the chat servers on this machine, and nothing else: no proxy (a proxy would carry dictated
// text off the machine), no cookies, no cache, no stored credentials, no redirects followed. Every
// request has three limits: Qt's idle limit for the request itself, the caller's hard deadline and the
// limit of one whole exchange; the last two run on the project's Clock. Answers are read only up to a
// cap, so a server that talks without end cannot fill memory. Main thread only.
class LoopbackHttpClient : public QObject {
    Q_OBJECT

public:
    using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

    struct Request {
        QUrl url;
        QByteArray method = "GET";
        HeaderList headers;
        QByteArray body;
        double timeLimitSeconds = 60;  // idle time allowed between bytes
    };

    struct Response {
        int status = -1;  // -1 when the answer had no HTTP status
        QByteArray body;
    };

    using FetchResult = Result<Response, FetchError>;

    // The most any answer may hold.
    static constexpr qint64 kMaxBodyBytes = qint64(4) * 1024 * 1024;
    // One whole exchange never lasts longer, whatever its deadline says.
    static constexpr double kExchangeLimitSeconds = 60;

    explicit LoopbackHttpClient(Clock& clock, QObject* parent = nullptr);
    ~LoopbackHttpClient() override;

    // Ends at the first of: the answer, an error, `hardDeadlineSeconds`, the exchange limit, or the
    // token's cancellation (which aborts the connection).
    QCoro::Task<FetchResult> fetch(Request request, double hardDeadlineSeconds, CancellationToken cancel = {});

private:
    Clock& m_clock;
    QNetworkAccessManager* m_manager;
};
