#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes `content` as the whole of the file at `path`; false unless every byte was written.
inline bool writeWholeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
