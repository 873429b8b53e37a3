#include "platform/base/ZipExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <minizip/unzip.h>

#include <memory>

namespace {

constexpr int kMaxNameBytes = 4096;
constexpr unsigned kMadeByUnix = 3;
constexpr unsigned long kFileTypeMask = 0170000;
constexpr unsigned long kRegularFile = 0100000;
constexpr unsigned long kDirectory = 0040000;
constexpr unsigned long kSetIdBits = 06000;
constexpr unsigned long kOwnerExecute = 0100;
constexpr unsigned kUtf8NamesFlag = 1u << 11;
constexpr unsigned kReadPiece = 256 * 1024;

struct Entry {
    QString name;
    bool isFolder = false;
    bool isExecutable = false;
};

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

// Why an entry may not be unpacked, or nothing.
std::optional<QString> entryProblem(const QString& name, const unz_file_info64& info) {
    if (name.isEmpty()) {
        return QStringLiteral("an entry has no name");
    }
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        (name.size() > 1 && name.at(1) == QLatin1Char(':'))) {
        return QStringLiteral("the entry %1 has an absolute name").arg(name);
    }
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral(".."))) {
        return QStringLiteral("the entry %1 leads out of the folder").arg(name);
    }
    const unsigned madeBy = static_cast<unsigned>(info.version >> 8);
    if (madeBy != kMadeByUnix) {
        return std::nullopt;  // no Unix modes: a plain file or folder
    }
    const unsigned long mode = info.external_fa >> 16;
    const unsigned long type = mode & kFileTypeMask;
    if (type == 0120000) {
        return QStringLiteral("the entry %1 is a symbolic link").arg(name);
    }
    if (type != 0 && type != kRegularFile && type != kDirectory) {
        return QStringLiteral("the entry %1 is neither a file nor a folder").arg(name);
    }
    if ((mode & kSetIdBits) != 0) {
        return QStringLiteral("the entry %1 would run with another user’s rights").arg(name);
    }
    return std::nullopt;
}

bool isExecutable(const unz_file_info64& info) {
    return static_cast<unsigned>(info.version >> 8) == kMadeByUnix && ((info.external_fa >> 16) & kOwnerExecute);
}

bool isInside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

std::optional<QString> ZipExtractor::extract(const QString& zipPath, const QString& folder, Limits limits) {
    Zip zip(unzOpen64(QFile::encodeName(zipPath).constData()));
    if (!zip) {
        return QStringLiteral("not a zip archive");
    }

    // Look at every entry first: a refused archive writes nothing at all.
    QList<Entry> entries;
    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
        if (entries.size() >= limits.maximumEntries) {
            return QStringLiteral("more than %1 entries").arg(limits.maximumEntries);
        }
        unz_file_info64 info{};
        char name[kMaxNameBytes + 1] = {};
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, kMaxNameBytes, nullptr, 0, nullptr, 0) != UNZ_OK) {
            return QStringLiteral("an entry cannot be read");
        }
        const QString text = (info.flag & kUtf8NamesFlag) ? QString::fromUtf8(name) : QString::fromLatin1(name);
        if (const std::optional<QString> problem = entryProblem(text, info)) {
            return problem;
        }
        entries.append({text, text.endsWith(QLatin1Char('/')), isExecutable(info)});
    }

    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) {
        return QStringLiteral("the folder %1 is missing").arg(folder);
    }
    qint64 written = 0;
    int index = 0;
    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK; status = unzGoToNextFile(zip.get()), ++index) {
        const Entry& entry = entries.at(index);
        const QString destination = QDir(root).filePath(entry.name);
        const QString parent = entry.isFolder ? destination : QFileInfo(destination).absolutePath();
        if (!QDir().mkpath(parent)) {
            return QStringLiteral("cannot create %1").arg(parent);
        }
        // A link already in the folder must not carry an entry elsewhere.
        if (!isInside(QFileInfo(parent).canonicalFilePath(), root)) {
            return QStringLiteral("the entry %1 leads out of the folder").arg(entry.name);
        }
        if (entry.isFolder) {
            continue;
        }
        if (QFileInfo(destination).isSymLink()) {
            QFile::remove(destination);
        }
        QFile out(destination);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return QStringLiteral("cannot write %1: %2").arg(entry.name, out.errorString());
        }
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
            return QStringLiteral("cannot read the entry %1").arg(entry.name);
        }
        QByteArray buffer(kReadPiece, Qt::Uninitialized);
        int read = 0;
        while ((read = unzReadCurrentFile(zip.get(), buffer.data(), kReadPiece)) > 0) {
            written += read;
            if (written > limits.maximumBytes) {
                unzCloseCurrentFile(zip.get());
                return QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.maximumBytes);
            }
            if (out.write(buffer.constData(), read) != read) {
                unzCloseCurrentFile(zip.get());
                return QStringLiteral("cannot write %1: %2").arg(entry.name, out.errorString());
            }
        }
        if (unzCloseCurrentFile(zip.get()) != UNZ_OK || read < 0) {
            return QStringLiteral("the entry %1 is damaged").arg(entry.name);
        }
        const QFileDevice::Permissions readable =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const QFileDevice::Permissions runnable =
            entry.isExecutable ? QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                               : QFileDevice::Permissions();
        if (!out.setPermissions(readable | runnable)) {
            return QStringLiteral("cannot set the permissions of %1").arg(entry.name);
        }
    }
    return std::nullopt;
}
