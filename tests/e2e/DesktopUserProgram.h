#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Quelvox where the user of a test's own desktop (WaylandSession) may run it.
namespace DesktopUserProgram {

// Whether others may run `path`: it and every folder above it let them in.
inline bool othersMayRun(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (;;) {
        struct stat status {};
        if (::stat(QFile::encodeName(current).constData(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
            return false;
        }
        if (current == QLatin1String("/")) {
            return true;
        }
        current = QFileInfo(current).absolutePath();
    }
}

// The program where the desktop's user may run it: the build's own, unless we are root and the build
// lies in a folder closed to others (a home folder); then a link (or copy) in `folder`, beside the
// application it starts.
inline QString in(const QString& folder) {
    const QString program = QStringLiteral(QUELVOX_EXECUTABLE);
    if (::getuid() != 0 || othersMayRun(program)) {
        return program;
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    const QFileInfo front(program);
    for (const QString& name : {front.fileName(), QStringLiteral("quelvox-app")}) {
        const QByteArray from = QFile::encodeName(front.absolutePath() + QLatin1Char('/') + name);
        const QString to = folder + QLatin1Char('/') + name;
        if (::link(from.constData(), QFile::encodeName(to).constData()) != 0) {
            QFile::copy(QFile::decodeName(from), to);
        }
    }
    return folder + QLatin1Char('/') + front.fileName();
}

}  // namespace DesktopUserProgram
