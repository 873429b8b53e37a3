#include "recognition/ModelDownloader.h"

#include "recognition/ModelTransfer.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QStorageInfo>

namespace {

bool isThisMachine(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Model files come from the internet through the system's proxy; this machine is reached directly.
class DownloadProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        if (isThisMachine(query.peerHostName())) {
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        }
        return systemProxyForQuery(query);
    }
};

qint64 bytesFree(const QString& folder) {
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

}  // namespace

ModelDownloader::ModelDownloader(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_network(new QNetworkAccessManager(this)), m_freeSpace(bytesFree) {
    m_network->setProxyFactory(new DownloadProxyFactory);
}

ModelDownloader::~ModelDownloader() = default;

bool ModelDownloader::isAllowedAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isThisMachine(url.host()));
}

QCoro::Task<ModelDownloadResult> ModelDownloader::download(ModelFileRequest request,
                                                           std::function<void(double)> onProgress) {
    if (!isAllowedAddress(request.url)) {
        co_return ModelDownloadResult::failed(ModelDownloadFailure::invalidAddress, request.url.toDisplayString());
    }
    const QString target = request.targetPath;
    if (isDownloading(target)) {
        co_return ModelDownloadResult::failed(ModelDownloadFailure::alreadyRunning, target);
    }
    QPointer<ModelTransfer> transfer = new ModelTransfer(*m_network, m_clock, std::move(request),
                                                         {m_transferTimeout, m_freeSpace}, std::move(onProgress), this);
    m_transfers.insert(target, transfer);
    transfer->start();
    auto ended = qCoro(transfer.data(), &ModelTransfer::finished);
    const ModelDownloadResult result = co_await ended;
    if (transfer) {
        transfer->deleteLater();
    }
    m_transfers.remove(target);
    co_return result;
}

void ModelDownloader::cancel(const QString& targetPath) {
    const auto found = m_transfers.constFind(targetPath);
    if (found != m_transfers.constEnd() && !found->isNull()) {
        found->data()->cancel();
    }
}
