#include "ShotStalledDownload.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Small, so that its share arrives within a moment even on a busy machine; the share is what shows.
constexpr qint64 kBodySize = 1024 * 1024;

}  // namespace

ShotStalledDownload::ShotStalledDownload(double share, QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)) {
    m_server->listen(QHostAddress::LocalHost);
    const auto sent = static_cast<qint64>(static_cast<double>(kBodySize) * share);
    connect(m_server, &QTcpServer::newConnection, this, [this, sent] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [socket, sent] {
                if (!socket->readAll().contains("\r\n\r\n")) {
                    return;
                }
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                              QByteArray::number(kBodySize) + "\r\n\r\n");
                socket->write(QByteArray(sent, '\0'));
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl ShotStalledDownload::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server->serverPort()));
}
