#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

QString Fixtures::root() {
    return QStringLiteral(QUELVOX_FIXTURES_DIR);
}

QString Fixtures::path(const QString& relative) {
    const QFileInfo info(QDir(root()).filePath(relative));
    return info.isFile() ? info.absoluteFilePath() : QString();
}

QString Fixtures::sileroFolder() {
    static QTemporaryDir folder;
    static const bool linked = QFile::link(path(QStringLiteral("speech/for-tests-silero-v6.2.0-ggml.bin")),
                                           folder.filePath(QStringLiteral("ggml-silero-v6.2.0.bin")));
    static_cast<void>(linked);
    return folder.path();
}
