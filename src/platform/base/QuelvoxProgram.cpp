#include "platform/base/QuelvoxProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace QuelvoxProgram {

QString path() {
    return pathFor(QCoreApplication::applicationFilePath());
}

QString pathFor(const QString& self) {
    const QFileInfo front(QFileInfo(self).absolutePath() + QLatin1Char('/') + kFrontName);
    const QString program = front.isFile() && front.isExecutable() ? front.absoluteFilePath() : self;
    // <root>/versions/<build>/bin/quelvox: "current" is used when it leads to a version of this same copy
    // (which may be newer than the one running, after an update installed at quit), so that any other
    // folder that happens to have such a path nearby is left alone.
    const QFileInfo bin(QFileInfo(program).absolutePath());
    const QString versions = QFileInfo(bin.absolutePath()).absolutePath();
    const QString current = QDir::cleanPath(versions + QStringLiteral("/../current/bin/") + QFileInfo(program).fileName());
    const QString versionsCanonical = QFileInfo(versions).canonicalFilePath();
    const QFileInfo currentProgram(current);
    if (bin.fileName() == QLatin1String("bin") && QFileInfo(versions).fileName() == QLatin1String("versions") &&
        !versionsCanonical.isEmpty() && currentProgram.isExecutable() &&
        currentProgram.canonicalFilePath().startsWith(versionsCanonical + QLatin1Char('/'))) {
        return current;
    }
    return program;
}

}  // namespace QuelvoxProgram
