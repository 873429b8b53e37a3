#include "ShotChatServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

ShotChatServer::ShotChatServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    m_server->listen(QHostAddress::LocalHost);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] { answer(socket, *buffer); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void ShotChatServer::serve(const QString& path, QByteArray json) {
    m_bodies.insert(path, std::move(json));
}

QUrl ShotChatServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(path));
}

void ShotChatServer::answer(QTcpSocket* socket, QByteArray& buffer) {
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    qsizetype length = 0;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("content-length:")) {
            length = line.mid(15).trimmed().toLongLong();
        }
    }
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    buffer.remove(0, headerEnd + 4 + length);
    const QString path = QString::fromLatin1(requestLine.value(1));
    QByteArray status = "200 OK";
    QByteArray body;
    if (requestLine.value(0) == "POST") {
        body = R"({"choices":[{"message":{"role":"assistant","content":"Hi"}}]})";
    } else if (m_bodies.contains(path)) {
        body = m_bodies.value(path);
    } else {
        status = "404 Not Found";
        body = "{}";
    }
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
}
