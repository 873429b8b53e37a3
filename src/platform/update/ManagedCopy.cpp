/*
 * Handles a copy of the program whose versions lie side by side under one root, with a `current`
 * link naming the one in use. locate recognises such a copy from the running program's path, stage
 * unpacks a release into a folder beside the running version, and activate moves the link. Staging
 * does not touch the link, so a new version takes effect only through activate, which first checks
 * that its program is there. Both put their result in place with a rename, so a half-finished
 * folder or link does not appear under the final name.
 */
#include "platform/update/ManagedCopy.h"

#include "platform/base/FolderSync.h"
#include "platform/base/ZipExtractor.h"
#include "platform/update/UpdateVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kExecutable = QStringLiteral("bin/quelvox");
const QString kVersionFile = QStringLiteral("share/quelvox/version");
const QString kCurrent = QStringLiteral("current");
const QString kVersions = QStringLiteral("versions");

// An unpacked update is a program and its resources: generous, but bounded.
const ZipExtractor::Limits kUnpackLimits{2LL * 1024 * 1024 * 1024, 20000};

// Why `folder` is not a folder only this user may change, or nothing.
std::optional<QString> guardProblem(const QString& folder) {
    // lstat() does not follow links, so a link standing in for the folder is refused even if it
    // leads to a proper one.
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return QStringLiteral("%1 is not a folder").arg(folder);
    }
    if (info.st_uid != ::geteuid()) {
        return QStringLiteral("%1 belongs to another user").arg(folder);
    }
    // Mode 0775 has the group's write bit and is refused; 0755 passes.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return QStringLiteral("others may change %1").arg(folder);
    }
    return std::nullopt;
}

UpdateError installError(const QString& description) {
    return UpdateError{UpdateError::Kind::install, description};
}

// Reads errno, so it must be called before anything else that may change it.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

Result<ManagedCopy, QString> ManagedCopy::locate(const QString& executablePath) {
    // Links are resolved first, so a start through `current` gives the real version folder. From
    // /opt/app/versions/58/bin/quelvox the steps below get the version folder /opt/app/versions/58
    // and the root /opt/app. A path that does not exist gives an empty string, refused below.
    const QString program = QFileInfo(executablePath).canonicalFilePath();
    // <root>/versions/<version>/bin/quelvox (or quelvox-app)
    const QFileInfo bin(QFileInfo(program).absolutePath());
    const QFileInfo versionFolder(bin.absolutePath());
    const QFileInfo versions(versionFolder.absolutePath());
    const QString root = versions.absolutePath();
    // The application itself runs as quelvox-app, which the quelvox front beside it starts.
    const QString name = QFileInfo(program).fileName();
    if (program.isEmpty() || (name != QLatin1String("quelvox") && name != QLatin1String("quelvox-app")) ||
        bin.fileName() != QLatin1String("bin") || versions.fileName() != kVersions ||
        !UpdateVersion::isValid(versionFolder.fileName())) {
        return QStringLiteral("%1 is not the program of a managed copy").arg(executablePath);
    }
    const QFileInfo current(QDir(root).filePath(kCurrent));
    // Once activate has moved the link, a process still running from the older folder no longer
    // counts as a managed copy.
    if (!current.isSymLink() || current.canonicalFilePath() != versionFolder.absoluteFilePath()) {
        return QStringLiteral("%1 does not lead to the running version").arg(current.filePath());
    }
    // Write access to either folder is enough to swap the link or a version, so both are checked.
    for (const QString& folder : {root, versions.absoluteFilePath()}) {
        if (const std::optional<QString> problem = guardProblem(folder)) {
            return *problem;
        }
    }
    return ManagedCopy(root, versionFolder.fileName());
}

QString ManagedCopy::versionFolder(const QString& version) const {
    return m_root + QLatin1Char('/') + kVersions + QLatin1Char('/') + version;
}

QString ManagedCopy::launcher() const {
    return m_root + QLatin1Char('/') + kCurrent + QLatin1Char('/') + kExecutable;
}

Result<void, UpdateError> ManagedCopy::stage(const QString& archivePath, const QString& version) const {
    // Refusing the running version also keeps the removal of `target` further down from deleting
    // the program in use.
    if (!UpdateVersion::isValid(version) || UpdateVersion::compare(version, m_version) == 0) {
        return installError(QStringLiteral("Version %1 cannot replace the running one.").arg(version));
    }
    const QString target = versionFolder(version);
    QDir staging(target + QStringLiteral(".staging"));
    // A staging folder is ours alone: one left by an interrupted update goes.
    staging.removeRecursively();
    if (!QDir().mkpath(staging.path())) {
        return installError(QStringLiteral("The folder %1 cannot be created.").arg(staging.path()));
    }
    const auto fail = [&staging](UpdateError error) -> Result<void, UpdateError> {
        staging.removeRecursively();
        return error;
    };
    if (const std::optional<QString> problem = ZipExtractor::extract(archivePath, staging.path(), kUnpackLimits)) {
        return fail(
            UpdateError{UpdateError::Kind::archive, QStringLiteral("The update cannot be unpacked: ") + *problem});
    }
    const QFileInfo program(staging.filePath(kExecutable));
    // isFile() follows links, so a link is ruled out separately: the program must be part of the
    // unpacked release.
    if (!program.isFile() || program.isSymLink() || !program.isExecutable()) {
        return fail(UpdateError{UpdateError::Kind::archive, QStringLiteral("The update holds no program.")});
    }
    QFile versionFile(staging.filePath(kVersionFile));
    // Reads at most one byte more than the longest version, however large the file is. A file that
    // cannot be opened leaves this empty, which the message calls "unknown".
    const QString stated = versionFile.open(QIODevice::ReadOnly)
                               ? QString::fromUtf8(versionFile.read(UpdateVersion::kMaximumLength + 1)).trimmed()
                               : QString();
    if (!UpdateVersion::isValid(stated) || UpdateVersion::compare(stated, version) != 0) {
        // A signed older release relabelled as newer by the feed: refuse it.
        return fail(UpdateError{UpdateError::Kind::archive,
                                QStringLiteral("The update is version %1, not the announced %2.")
                                    .arg(stated.isEmpty() ? QStringLiteral("unknown") : stated, version)});
    }
    // A copy of this version staged before (and never made current) gives way to the new one.
    QDir(target).removeRecursively();
    // rename() cannot replace a folder that has content, hence the removal just before. Both names
    // share a parent, so the finished folder appears in one step.
    if (std::rename(QFile::encodeName(staging.path()).constData(), QFile::encodeName(target).constData()) != 0) {
        return fail(installError(QStringLiteral("The update cannot be put in place: ") + systemError()));
    }
    // The rename changed an entry of the parent folder, so the parent is what gets synced.
    syncFolder(QFileInfo(target).absolutePath());
    return {};
}

Result<void, UpdateError> ManagedCopy::activate(const QString& version) const {
    const QString link = m_root + QLatin1Char('/') + kCurrent;
    const QString fresh = link + QStringLiteral(".new");
    // Relative to the root, as in versions/58, so the link still holds if the whole root is moved.
    const QByteArray target = (kVersions + QLatin1Char('/') + version).toUtf8();
    if (!QFileInfo(versionFolder(version) + QLatin1Char('/') + kExecutable).isExecutable()) {
        return installError(QStringLiteral("Version %1 is not in place.").arg(version));
    }
    ::unlink(QFile::encodeName(fresh).constData());
    // symlink() fails when the name exists, so a leftover from an interrupted run is unlinked
    // first.
    if (::symlink(target.constData(), QFile::encodeName(fresh).constData()) != 0) {
        return installError(QStringLiteral("The new version cannot be linked: ") + systemError());
    }
    // rename() replaces the old link in one step: "current" always leads to a whole version.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(link).constData()) != 0) {
        // Taken before unlink(), which may overwrite errno.
        const QString why = systemError();
        ::unlink(QFile::encodeName(fresh).constData());
        return installError(QStringLiteral("The new version cannot be made current: ") + why);
    }
    syncFolder(m_root);
    return {};
}
