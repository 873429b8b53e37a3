#include "recognition/ModelTransfer.h"

#include "platform/base/FolderSync.h"
#include "platform/base/Logging.h"
#include "recognition/WhisperModelFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

QUELVOX_LOGGING_CATEGORY(lcModelTransfer, "ModelDownloader")

namespace {

// What the network may hold in memory before the socket waits for us: a model never sits in RAM.
constexpr qint64 kReadBufferBytes = 1024 * 1024;
constexpr qint64 kReadPieceBytes = 256 * 1024;

struct Verdict {
    QString syncError;
    QByteArray digest;  // lower-case hex, when it had to be computed here
    std::optional<QString> structureProblem;
};

// Runs on a worker thread: nothing of the transfer object is touched, only the file.
Verdict checkOnDisk(const QString& path, int fd, std::optional<QCryptographicHash::Algorithm> hashFile,
                    bool isWhisperModel) {
    Verdict verdict;
    if (::fsync(fd) != 0) {
        verdict.syncError = QString::fromLocal8Bit(std::strerror(errno));
        return verdict;
    }
    if (hashFile) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QCryptographicHash hash(*hashFile);
            hash.addData(&file);
            verdict.digest = hash.result().toHex();
        }
    }
    if (isWhisperModel) {
        verdict.structureProblem = WhisperModelFile::problem(path);
    }
    return verdict;
}

}  // namespace

ModelTransfer::ModelTransfer(QNetworkAccessManager& network, Clock& clock, ModelFileRequest request, Settings settings,
                             std::function<void(double)> onProgress, QObject* parent)
    : QObject(parent),
      m_network(network),
      m_clock(clock),
      m_request(std::move(request)),
      m_settings(std::move(settings)),
      m_onProgress(std::move(onProgress)),
      m_throttle(clock),
      m_url(m_request.url),
      m_partialPath(ModelDownloader::partialPath(m_request.targetPath)),
      m_resumePath(ModelDownloader::resumeInfoPath(m_request.targetPath)),
      m_hash(m_request.digestAlgorithm) {}

ModelTransfer::~ModelTransfer() {
    // Quitting mid-transfer keeps the partial file and its validator for the next start.
    m_activityCheck.cancel();
    if (QNetworkReply* reply = m_reply.data()) {
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
}

void ModelTransfer::start() {
    const QString folder = QFileInfo(m_request.targetPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail(ModelDownloadFailure::write, QStringLiteral("cannot create the folder %1").arg(folder));
        return;
    }
    qint64 offset = 0;
    const std::optional<ResumeInfo> info = loadResumeInfo();
    const qint64 partialSize = QFileInfo(m_partialPath).size();
    if (info && info->url == m_request.url.toString() && !info->validator.isEmpty() && partialSize > 0) {
        offset = partialSize;
        m_validator = info->validator;
        qCInfo(lcModelTransfer).noquote()
            << "continuing" << QFileInfo(m_request.targetPath).fileName() << "at byte" << offset;
    } else {
        deletePartial();
    }
    sendRequest(offset);
}

void ModelTransfer::cancel() {
    m_cancelled = true;
    fail(ModelDownloadFailure::cancelled, QStringLiteral("cancelled"));
}

void ModelTransfer::sendRequest(qint64 offset) {
    m_offset = offset;
    m_written = 0;
    m_total = -1;
    m_answerLength = -1;
    m_answerAccepted = false;
    m_hash.reset();
    m_hashCoversFile = offset == 0;

    m_file.setFileName(m_partialPath);
    const QIODevice::OpenMode mode =
        offset > 0 ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!m_file.open(mode)) {
        fail(ModelDownloadFailure::write, m_file.errorString());
        return;
    }

    // Redirects are followed here, not by the network layer: each target is checked, and Qt 6.4 would
    // merge the redirect's headers into the final answer's (a Content-Length of "0, 575451").
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (offset > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
        request.setRawHeader("If-Range", m_validator);
    }
    QNetworkReply* reply = m_network.get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_reply) {
            onReadyRead();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == m_reply) {
            onReplyFinished();
        }
    });

    m_lastActivity = m_clock.monotonicNow();
    m_activityCheck.cancel();
    m_activityCheck = m_clock.schedule(m_settings.transferTimeout, this, [this] { checkActivity(); });
}

bool ModelTransfer::followRedirect() {
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 300 || status > 399 || status == 304) {
        return false;
    }
    const QUrl target =
        m_reply->url().resolved(m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    if (++m_redirects > ModelDownloader::kMaximumRedirects) {
        fail(ModelDownloadFailure::redirect,
             QStringLiteral("more than %1 redirects").arg(ModelDownloader::kMaximumRedirects));
    } else if (!ModelDownloader::isAllowedAddress(target)) {
        fail(ModelDownloadFailure::redirect,
             QStringLiteral("redirected to a refused address (%1)").arg(target.scheme()));
    } else {
        dropReply(true);
        m_file.close();
        m_url = target;
        sendRequest(m_offset);
    }
    return true;
}

bool ModelTransfer::acceptAnswer() {
    if (followRedirect()) {
        return false;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 206) {
        static const QRegularExpression contentRange(QStringLiteral(R"(^bytes (\d+)-(\d+)/(\d+|\*)$)"));
        const QRegularExpressionMatch match =
            contentRange.match(QString::fromLatin1(m_reply->rawHeader("Content-Range").trimmed()));
        if (m_offset == 0 || !match.hasMatch() || match.captured(1).toLongLong() != m_offset) {
            startOver(QStringLiteral("the server sent another range"));
            return false;
        }
        m_total = match.captured(3) == QLatin1String("*") ? -1 : match.captured(3).toLongLong();
    } else if (status == 200) {
        if (m_offset > 0) {
            // The file changed on the server, or it ignores ranges: what we kept is worthless.
            m_file.resize(0);
            m_offset = 0;
            m_hash.reset();
            m_hashCoversFile = true;
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        m_total = length.isValid() ? length.toLongLong() : -1;
    } else if (status == 416 && m_offset > 0) {
        startOver(QStringLiteral("the kept part is longer than the file"));
        return false;
    } else {
        fail(ModelDownloadFailure::refused, QStringLiteral("the server answered with status %1").arg(status));
        return false;
    }

    // Only a strong ETag may ask for a continuation; a weak one cannot promise the same bytes.
    const QByteArray etag = m_reply->rawHeader("ETag").trimmed();
    const QByteArray lastModified = m_reply->rawHeader("Last-Modified").trimmed();
    m_validator = !etag.isEmpty() && !etag.startsWith("W/") ? etag : lastModified;
    saveResumeInfo();

    if (m_total >= 0 && m_settings.freeSpace) {
        const qint64 available = m_settings.freeSpace(QFileInfo(m_request.targetPath).absolutePath());
        const qint64 needed = m_total - m_offset + ModelDownloader::kFreeSpaceMargin;
        if (available >= 0 && available < needed) {
            fail(ModelDownloadFailure::diskSpace, QStringLiteral("%1 bytes needed, %2 free").arg(needed).arg(available),
                 true);
            return false;
        }
    }
    const QVariant answerLength = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_answerLength = answerLength.isValid() ? answerLength.toLongLong() : -1;
    m_answerAccepted = true;
    return true;
}

void ModelTransfer::onReadyRead() {
    if (m_done) {
        return;
    }
    m_lastActivity = m_clock.monotonicNow();
    if (!m_answerAccepted && !acceptAnswer()) {
        return;
    }
    QNetworkReply* reply = m_reply.data();
    while (!m_done && reply && reply->bytesAvailable() > 0) {
        const QByteArray piece = reply->read(kReadPieceBytes);
        if (m_file.write(piece) != piece.size()) {
            fail(ModelDownloadFailure::write, m_file.errorString());
            return;
        }
        if (m_hashCoversFile) {
            m_hash.addData(piece);
        }
        m_written += piece.size();
    }
    if (m_total >= 0 && m_offset + m_written > m_total) {
        fail(ModelDownloadFailure::size, QStringLiteral("more bytes than the declared %1").arg(m_total));
        return;
    }
    const std::optional<double> fraction = ProgressThrottle::fraction(m_offset + m_written, m_total);
    if (fraction && m_onProgress && m_throttle.shouldUpdate(*fraction)) {
        m_onProgress(*fraction);
    }
}

void ModelTransfer::onReplyFinished() {
    if (m_done) {
        return;
    }
    if (!m_answerAccepted && followRedirect()) {
        return;
    }
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::NoError) {
        onReadyRead();
        if (!m_done) {
            verifyAndCommit();
        }
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString description = m_reply->errorString();
    if (status >= 400) {
        fail(ModelDownloadFailure::refused, QStringLiteral("the server answered with status %1").arg(status));
        return;
    }
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionClosedError:
        fail(ModelDownloadFailure::connectionLost, description, true);
        return;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        fail(ModelDownloadFailure::timedOut, description, true);
        return;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        fail(ModelDownloadFailure::redirect, description);
        return;
    default:
        fail(ModelDownloadFailure::refused, description);
        return;
    }
}

void ModelTransfer::checkActivity() {
    if (m_done) {
        return;
    }
    const Clock::Duration quiet = m_clock.monotonicNow() - m_lastActivity;
    if (quiet >= m_settings.transferTimeout) {
        m_timedOut = true;
        fail(ModelDownloadFailure::timedOut,
             QStringLiteral("nothing arrived for %1 s").arg(std::chrono::duration<double>(quiet).count()), true);
        return;
    }
    m_activityCheck = m_clock.schedule(m_settings.transferTimeout - quiet, this, [this] { checkActivity(); });
}

void ModelTransfer::verifyAndCommit() {
    m_activityCheck.cancel();
    dropReply(false);
    const qint64 size = m_offset + m_written;
    if (!m_file.flush()) {
        fail(ModelDownloadFailure::write, m_file.errorString());
        return;
    }
    if (m_answerLength >= 0 && m_written < m_answerLength) {
        // The network layer does not always notice a connection closed early: a cut-off, kept to continue.
        fail(ModelDownloadFailure::connectionLost,
             QStringLiteral("%1 of the answer’s %2 bytes arrived").arg(m_written).arg(m_answerLength), true);
        return;
    }
    if (m_total >= 0 && size != m_total) {
        fail(ModelDownloadFailure::size, QStringLiteral("%1 of the declared %2 bytes arrived").arg(size).arg(m_total));
        return;
    }
    const std::optional<QCryptographicHash::Algorithm> hashOnDisk =
        !m_hashCoversFile && !m_request.expectedDigest.isEmpty()
            ? std::optional<QCryptographicHash::Algorithm>(m_request.digestAlgorithm)
            : std::nullopt;
    auto* watcher = new QFutureWatcher<Verdict>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const Verdict verdict = watcher->result();
        watcher->deleteLater();
        if (m_done) {
            return;  // cancelled meanwhile: the partial file is gone already
        }
        if (!verdict.syncError.isEmpty()) {
            fail(ModelDownloadFailure::write, verdict.syncError);
            return;
        }
        const QByteArray digest = m_hashCoversFile ? m_hash.result().toHex() : verdict.digest;
        if (!m_request.expectedDigest.isEmpty() && digest != m_request.expectedDigest.toLatin1().toLower()) {
            fail(ModelDownloadFailure::digest, QStringLiteral("the digest is %1").arg(QString::fromLatin1(digest)));
            return;
        }
        if (verdict.structureProblem) {
            fail(ModelDownloadFailure::structure, *verdict.structureProblem);
            return;
        }
        m_file.close();
        if (std::rename(QFile::encodeName(m_partialPath).constData(),
                        QFile::encodeName(m_request.targetPath).constData()) != 0) {
            fail(ModelDownloadFailure::write, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        syncFolder(QFileInfo(m_request.targetPath).absolutePath());
        QFile::remove(m_resumePath);
        finish(ModelDownloadResult::success());
    });
    watcher->setFuture(
        QtConcurrent::run(checkOnDisk, m_partialPath, m_file.handle(), hashOnDisk, m_request.isWhisperModel));
}

void ModelTransfer::startOver(const QString& why) {
    if (m_restarted) {
        fail(ModelDownloadFailure::refused, why);
        return;
    }
    qCInfo(lcModelTransfer).noquote() << "starting" << QFileInfo(m_request.targetPath).fileName() << "over:" << why;
    m_restarted = true;
    dropReply(true);
    m_file.close();
    deletePartial();
    m_validator.clear();
    m_url = m_request.url;
    sendRequest(0);
}

void ModelTransfer::fail(ModelDownloadFailure failure, const QString& description, bool keepPartial) {
    if (m_done) {
        return;
    }
    m_done = true;
    m_activityCheck.cancel();
    dropReply(true);
    m_file.close();
    if (!keepPartial || m_validator.isEmpty() || QFileInfo(m_partialPath).size() == 0) {
        deletePartial();
    }
    finish(ModelDownloadResult::failed(failure, description));
}

void ModelTransfer::dropReply(bool abort) {
    QNetworkReply* reply = m_reply.data();
    m_reply.clear();
    if (!reply) {
        return;
    }
    reply->disconnect(this);
    if (!abort) {
        reply->deleteLater();
        return;
    }
    // Often called from inside one of the reply's own signals, where aborting it corrupts its state:
    // abort on a later turn, unheard (the reply no longer talks to this transfer).
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (!reply->isFinished()) {
                reply->abort();
            }
            reply->deleteLater();
        },
        Qt::QueuedConnection);
}

void ModelTransfer::finish(ModelDownloadResult result) {
    m_done = true;
    QMetaObject::invokeMethod(
        this, [this, result = std::move(result)] { Q_EMIT finished(result); }, Qt::QueuedConnection);
}

void ModelTransfer::deletePartial() {
    QFile::remove(m_partialPath);
    QFile::remove(m_resumePath);
}

void ModelTransfer::saveResumeInfo() {
    if (m_validator.isEmpty()) {
        QFile::remove(m_resumePath);
        return;
    }
    QJsonObject info;
    info.insert(QStringLiteral("url"), m_request.url.toString());
    info.insert(QStringLiteral("validator"), QString::fromLatin1(m_validator));
    QFile file(m_resumePath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(QJsonDocument(info).toJson(QJsonDocument::Compact));
    }
}

std::optional<ModelTransfer::ResumeInfo> ModelTransfer::loadResumeInfo() const {
    QFile file(m_resumePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonObject info = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    ResumeInfo result{info.value(QStringLiteral("url")).toString(),
                      info.value(QStringLiteral("validator")).toString().toLatin1()};
    if (result.url.isEmpty()) {
        return std::nullopt;
    }
    return result;
}
