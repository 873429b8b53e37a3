#pragma once

#include <QObject>
#include <QUrl>

class QTcpServer;

// A download that stays in flight while a picture is taken: on 127.0.0.1 and a free port, every GET is
// answered with a body of a known length of which only the given share arrives; the rest never comes.
class ShotStalledDownload : public QObject {
public:
    explicit ShotStalledDownload(double share, QObject* parent = nullptr);

    QUrl baseUrl() const;

private:
    QTcpServer* m_server;
};
