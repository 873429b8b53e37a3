#include "core/RecordingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

std::optional<QString> RecordingFiles::localPath(const std::optional<QString>& audioFileURL) {
    if (!audioFileURL || audioFileURL->isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(*audioFileURL, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || !url.isLocalFile()) {
        return std::nullopt;
    }
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        return std::nullopt;
    }
    return path;
}

bool RecordingFiles::isRecording(const QString& recordingsDirectory, const QString& path) {
    const QFileInfo file(path);
    // QFileInfo looks at the link itself here; a link could point anywhere.
    if (file.isSymLink() || !file.isFile()) {
        return false;
    }
    const QString folder = QFileInfo(recordingsDirectory).canonicalFilePath();
    // The folder the file sits in, with any links and ".." in the path resolved.
    const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && parent == folder;
}

bool RecordingFiles::removeRecording(const QString& recordingsDirectory, const std::optional<QString>& audioFileURL) {
    const std::optional<QString> path = localPath(audioFileURL);
    if (!path || !isRecording(recordingsDirectory, *path)) {
        return false;
    }
    return QFile::remove(*path);
}
