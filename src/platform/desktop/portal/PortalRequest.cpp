#include "platform/desktop/portal/PortalRequest.h"

#include <QCoroSignal>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QPointer>

#include <atomic>

namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

QString PortalRequest::newToken(const char* prefix) {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(++counter);
}

QString PortalRequest::handlePath(const QDBusConnection& bus, const QString& kind, const QString& token) {
    QString sender = bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/%2/%3/%4").arg(kPath, kind, sender, token);
}

PortalRequest::PortalRequest(QDBusConnection bus, QString path) : m_bus(std::move(bus)), m_path(std::move(path)) {
    subscribe(m_path);
    auto* watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        finish({Response::Status::failed, {}, QStringLiteral("the portal went away")});
    });
}

PortalRequest::~PortalRequest() {
    m_bus.disconnect(kService, m_path, kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::subscribe(const QString& path) {
    m_bus.connect(kService, path, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::onResponse(uint response, const QVariantMap& results) {
    const Response::Status status = response == 0   ? Response::Status::success
                                    : response == 1 ? Response::Status::cancelled
                                                    : Response::Status::failed;
    finish({status, results, status == Response::Status::failed ? QStringLiteral("the portal said no") : QString()});
}

void PortalRequest::finish(Response response) {
    if (m_response) {
        return;
    }
    m_response = std::move(response);
    Q_EMIT finished();
}

QCoro::Task<PortalRequest::Response> PortalRequest::send(QDBusConnection bus, QDBusMessage call, QString token) {
    // Owned here, whatever happens to the caller meanwhile.
    std::unique_ptr<PortalRequest> request(new PortalRequest(bus, handlePath(bus, QStringLiteral("request"), token)));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request.get());
    co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
        co_return Response{Response::Status::failed, {}, reply.error().message()};
    }
    // Portals before 0.9 chose the path themselves.
    if (const QString path = reply.value().path(); path != request->m_path && !request->m_response) {
        request->m_path = path;
        request->subscribe(path);
    }
    if (!request->m_response) {
        co_await qCoro(request.get(), &PortalRequest::finished);
    }
    co_return *request->m_response;
}
