#pragma once

#include "platform/base/Clock.h"
#include "recognition/ModelDownloadResult.h"
#include "recognition/ModelDownloader.h"
#include "recognition/ProgressThrottle.h"

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// One file transfer of the model downloader: request (ranged when a partial file can be continued),
// stream to the partial file, check, sync and rename. Reports once through finished(), always on a
// later turn of the event loop. Main thread only; the final check and sync run on a worker thread.
class ModelTransfer : public QObject {
    Q_OBJECT

public:
    struct Settings {
        Clock::Duration transferTimeout;
        ModelDownloader::FreeSpaceProbe freeSpace;
    };

    ModelTransfer(QNetworkAccessManager& network, Clock& clock, ModelFileRequest request, Settings settings,
                  std::function<void(double)> onProgress, QObject* parent = nullptr);
    ~ModelTransfer() override;

    void start();
    // Ends the transfer and deletes the partial file.
    void cancel();

Q_SIGNALS:
    void finished(const ModelDownloadResult& result);

private:
    struct ResumeInfo {
        QString url;
        QByteArray validator;
    };

    void sendRequest(qint64 offset);
    // Reads the status and lengths of the answer before its first body byte is written.
    bool acceptAnswer();
    // Sends the request again to a redirect's target; true when the answer was a redirect.
    bool followRedirect();
    void onReadyRead();
    void onReplyFinished();
    void checkActivity();
    void verifyAndCommit();
    void startOver(const QString& why);

    void finish(ModelDownloadResult result);
    // Forgets the reply, aborting it first when it may still be running.
    void dropReply(bool abort);
    // Ends the transfer: the reply is dropped and the partial file kept (for a resume) or deleted.
    void fail(ModelDownloadFailure failure, const QString& description, bool keepPartial = false);
    void deletePartial();
    void saveResumeInfo();
    std::optional<ResumeInfo> loadResumeInfo() const;

    QNetworkAccessManager& m_network;
    Clock& m_clock;
    ModelFileRequest m_request;
    Settings m_settings;
    std::function<void(double)> m_onProgress;
    ProgressThrottle m_throttle;

    QUrl m_url;  // where the current request goes: the file's address or a redirect's target
    int m_redirects = 0;
    QString m_partialPath;
    QString m_resumePath;
    QFile m_file;
    QPointer<QNetworkReply> m_reply;
    QCryptographicHash m_hash;
    bool m_hashCoversFile = true;  // false once bytes from an earlier run are kept: hashed at the end
    qint64 m_offset = 0;           // bytes kept from an earlier run
    qint64 m_written = 0;          // bytes of this answer
    qint64 m_total = -1;           // the whole file's declared size; -1 unknown
    qint64 m_answerLength = -1;    // this answer's declared body length; -1 unknown
    QByteArray m_validator;
    bool m_answerAccepted = false;
    bool m_restarted = false;
    bool m_done = false;
    bool m_cancelled = false;
    bool m_timedOut = false;
    Clock::Instant m_lastActivity{0};
    ScheduledCall m_activityCheck;
};
