#include "recognition/VoiceActivityModel.h"

#include <QDir>
#include <QRegularExpression>

namespace VoiceActivityModel {

namespace {

// Where whisper.cpp's host keeps the voice-activity models.
const QString kRepositoryPath = QStringLiteral("ggml-org/whisper-vad/resolve/main/");

}  // namespace

QString fileName() {
    return QString::fromLatin1(kName) + QStringLiteral(".bin");
}

QString folder(const QString& applicationFolder) {
    return QDir(applicationFolder).filePath(QStringLiteral("VoiceActivity"));
}

QString path(const QString& applicationFolder) {
    return QDir(folder(applicationFolder)).filePath(fileName());
}

QUrl downloadURL(const QString& modelBaseAddress) {
    QUrl url(modelBaseAddress, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return {};
    }
    static const QRegularExpression repository(QStringLiteral(R"(^(.*/)[^/]+/[^/]+/resolve/[^/]+/?$)"));
    QString folderPath = url.path();
    if (const QRegularExpressionMatch match = repository.match(folderPath); match.hasMatch()) {
        folderPath = match.captured(1) + kRepositoryPath;
    } else if (!folderPath.endsWith(QLatin1Char('/'))) {
        folderPath += QLatin1Char('/');
    }
    url.setPath(folderPath + fileName());
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

}  // namespace VoiceActivityModel
