/*
 * Finds the installed application a process belongs to by trying three clues in turn: the desktop
 * file named in its environment, the systemd unit in its cgroup path, and the name of its
 * executable. The first two give an id to look up, and a clue that is missing or matches no entry
 * leads on to the next. The root of the proc tree is a parameter throughout.
 */
#include "platform/desktop/ProcessDesktopId.h"

#include <QFile>
#include <QFileInfo>

namespace {

// /proc files are small; an environment beyond this is not read further.
constexpr qint64 kMaxProcFileBytes = 1024 * 1024;

QByteArray readProcFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The kernel hands these out a page per read: read on to the end.
    QByteArray content;
    while (content.size() < kMaxProcFileBytes) {
        const QByteArray chunk = file.read(kMaxProcFileBytes - content.size());
        if (chunk.isEmpty()) {
            break;
        }
        content += chunk;
    }
    return content;
}

std::optional<QString> launchedDesktopFile(qint64 pid, const QString& procRoot) {
    QByteArray file;
    QByteArray launchedPid;
    for (const QByteArray& entry : readProcFile(QStringLiteral("%1/%2/environ").arg(procRoot).arg(pid)).split('\0')) {
        if (entry.startsWith("GIO_LAUNCHED_DESKTOP_FILE=")) {
            file = entry.mid(26);
        } else if (entry.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID=")) {
            launchedPid = entry.mid(30);
        }
    }
    // Child processes inherit these variables, so a recorded pid other than this one means that
    // the file belongs to an ancestor. Without a recorded pid the file is accepted.
    if (file.isEmpty() || (!launchedPid.isEmpty() && launchedPid.toLongLong() != pid)) {
        return std::nullopt;
    }
    return QFileInfo(QString::fromUtf8(file)).fileName();
}

std::optional<QString> unitOf(qint64 pid, const QString& procRoot) {
    // cgroup v2: "0::/user.slice/…/app.slice/app-gnome-org.gnome.TextEditor-4242.scope"; v1 lines name
    // the same unit under their controllers.
    for (const QByteArray& line : readProcFile(QStringLiteral("%1/%2/cgroup").arg(procRoot).arg(pid)).split('\n')) {
        // Takes what follows the last colon, then the last path segment, which is the innermost
        // unit.
        const QString path = QString::fromUtf8(line.mid(line.lastIndexOf(':') + 1));
        const QString unit = path.section(QLatin1Char('/'), -1);
        if (unit.startsWith(QLatin1String("app-"))) {
            return unit;
        }
    }
    return std::nullopt;
}

QString unescapeUnit(QString text) {
    return text.replace(QLatin1String("\\x2d"), QLatin1String("-"));
}

}  // namespace

namespace ProcessDesktopId {

QString fromUnitName(const QString& unit) {
    if (!unit.startsWith(QLatin1String("app-"))) {
        return {};
    }
    QString name = unit.mid(4);
    if (name.endsWith(QLatin1String(".scope"))) {
        name.chop(6);
        // Cuts the suffix after the last dash: "gnome-org.gnome.TextEditor-4242" becomes
        // "gnome-org.gnome.TextEditor". A scope with no such suffix, or nothing before it, gives
        // no id.
        const qsizetype random = name.lastIndexOf(QLatin1Char('-'));
        if (random <= 0) {
            return {};
        }
        name.truncate(random);
    } else if (name.endsWith(QLatin1String(".service"))) {
        name.chop(8);
        // A service carries its suffix after "@", and may have none: "org.kde.kate@1f2" becomes
        // "org.kde.kate".
        if (const qsizetype random = name.indexOf(QLatin1Char('@')); random >= 0) {
            name.truncate(random);
        }
    } else {
        return {};
    }
    // "<launcher>-<id>" or "<id>": dashes inside the id are escaped, so an unescaped one ends the launcher.
    if (const qsizetype dash = name.indexOf(QLatin1Char('-')); dash >= 0) {
        name = name.mid(dash + 1);
    }
    // Unescaping has to come last: "my\x2deditor" becomes "my-editor", whereas unescaped earlier
    // its dash would pass for the end of a launcher and leave "editor".
    return unescapeUnit(name);
}

std::optional<InstalledApplication> of(qint64 pid, DesktopEntries& entries, const QString& procRoot) {
    if (pid <= 0) {
        return std::nullopt;
    }
    if (const std::optional<QString> file = launchedDesktopFile(pid, procRoot)) {
        if (std::optional<InstalledApplication> found = entries.byId(*file)) {
            return found;
        }
    }
    if (const std::optional<QString> unit = unitOf(pid, procRoot)) {
        if (std::optional<InstalledApplication> found = entries.byId(fromUnitName(*unit))) {
            return found;
        }
    }
    // The exe link points at the running binary. When it cannot be read the name stays empty and
    // there is no match.
    const QString executable =
        QFileInfo(QFileInfo(QStringLiteral("%1/%2/exe").arg(procRoot).arg(pid)).symLinkTarget()).fileName();
    if (!executable.isEmpty()) {
        return entries.byProgram(executable);
    }
    return std::nullopt;
}

}  // namespace ProcessDesktopId
