#include "support/Fixtures.h"

#include <QDir>
#include <QFileInfo>

QString Fixtures::root() {
    return QStringLiteral(QUELVOX_FIXTURES_DIR);
}

QString Fixtures::path(const QString& relative) {
    const QFileInfo info(QDir(root()).filePath(relative));
    return info.isFile() ? info.absoluteFilePath() : QString();
}
