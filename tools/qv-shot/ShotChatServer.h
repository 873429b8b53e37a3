#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A stand-in for a local chat server while a picture is taken: on 127.0.0.1 and a free port, it answers
// every GET with the body registered for its path (404 otherwise) and every POST with a short chat
// reply, so the polish settings find "LM Studio" with models without anything being installed.
class ShotChatServer : public QObject {
public:
    explicit ShotChatServer(QObject* parent = nullptr);

    void serve(const QString& path, QByteArray json);
    QUrl url(const QString& path) const;

private:
    void answer(QTcpSocket* socket, QByteArray& buffer);

    QTcpServer* m_server;
    QMap<QString, QByteArray> m_bodies;
};
