#pragma once

#include "platform/base/Clock.h"
#include "recognition/ModelDownloadResult.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class ModelTransfer;
class QNetworkAccessManager;

// One file to fetch into the models folder.
struct ModelFileRequest {
    QUrl url;
    QString targetPath;          // where the finished, checked file ends up
    QString expectedDigest;  // lower-case hex of `digestAlgorithm`; empty: not checked
    QCryptographicHash::Algorithm digestAlgorithm = QCryptographicHash::Sha1;
    bool isWhisperModel = true;  // the file must pass the whisper.cpp structure check before it is kept
};

// Fetches model files without ever exposing an incomplete one: the bytes stream into "<target>.part"
// (never listed, never held in memory), and only a file with exactly the declared size, the expected
// digest and a complete structure is synced and renamed to its name. A transfer that is cut off keeps
// its partial file and the server's validator, and the next download of the same file continues it
// where the server agrees. Main thread only.
class ModelDownloader : public QObject {
    Q_OBJECT

public:
    // Without a byte for this long a transfer ends as timed out.
    static constexpr double kTransferTimeoutSeconds = 60;
    // Room left on the disk beyond the file itself, so a download never fills it to the last byte.
    static constexpr qint64 kFreeSpaceMargin = qint64(100) * 1024 * 1024;
    // How many redirects one transfer follows.
    static constexpr int kMaximumRedirects = 10;

    // Bytes free for a new file in that folder; negative when unknown.
    using FreeSpaceProbe = std::function<qint64(const QString& folder)>;

    explicit ModelDownloader(Clock& clock, QObject* parent = nullptr);
    ~ModelDownloader() override;

    // https anywhere; plain http only to this machine.
    static bool isAllowedAddress(const QUrl& url);
    static QString partialPath(const QString& targetPath) { return targetPath + QStringLiteral(".part"); }
    // The validator and address a cut-off transfer keeps next to its partial file.
    static QString resumeInfoPath(const QString& targetPath) { return targetPath + QStringLiteral(".part.resume"); }

    void setTransferTimeout(Clock::Duration timeout) { m_transferTimeout = timeout; }
    void setFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpace = std::move(probe); }

    // Fetches the file; `onProgress` gets each shown fraction (whole percents, throttled). Never throws.
    QCoro::Task<ModelDownloadResult> download(ModelFileRequest request, std::function<void(double)> onProgress);
    // Ends the transfer to that target, deleting its partial file; it reports `cancelled`.
    void cancel(const QString& targetPath);
    bool isDownloading(const QString& targetPath) const { return m_transfers.contains(targetPath); }
    // Bytes free in the folder as the download checks them; negative when unknown.
    qint64 freeSpace(const QString& folder) const { return m_freeSpace ? m_freeSpace(folder) : -1; }

private:
    Clock& m_clock;
    QNetworkAccessManager* m_network;
    Clock::Duration m_transferTimeout = Clock::seconds(kTransferTimeoutSeconds);
    FreeSpaceProbe m_freeSpace;
    QHash<QString, QPointer<ModelTransfer>> m_transfers;
};
