#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// A folder as users' disks sometimes have it, in which no name can be looked at: every lookup inside it
// fails with `error`, never with "not found". Permission denied holds only for a process without root's
// powers over files (WithoutFileOverride in the process, capsh --drop for a program started).
struct UnreachableFolder {
    enum class Kind {
        notAFolder,        // a file stands at its name
        permissionDenied,  // mode 000
        loopOfLinks,       // a link to itself
        nameTooLong,       // a link to a name longer than any the system allows
    };

    const char* name;
    Kind kind;
    int error;  // what a lookup inside answers

    // Brings the fault on at `folder`, which must not exist yet.
    bool makeAt(const QString& folder) const {
        const QByteArray path = QFile::encodeName(folder);
        switch (kind) {
        case Kind::notAFolder: {
            QFile file(folder);
            return file.open(QIODevice::WriteOnly) && file.write("not a folder\n") > 0;
        }
        case Kind::permissionDenied:
            return QDir().mkpath(folder) && ::chmod(path.constData(), 0) == 0;
        case Kind::loopOfLinks:
            return ::symlink(path.constData(), path.constData()) == 0;
        case Kind::nameTooLong:
            return ::symlink(QByteArray(300, 'n').constData(), path.constData()) == 0;
        }
        return false;
    }
    // Takes the fault away again (so that a temporary folder can be removed by an ordinary user).
    static void undoAt(const QString& folder) {
        const QByteArray path = QFile::encodeName(folder);
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
            ::chmod(path.constData(), 0700);
        }
    }

    static std::vector<UnreachableFolder> all() {
        return {
            {"not a folder", Kind::notAFolder, ENOTDIR},
            {"permission denied", Kind::permissionDenied, EACCES},
            {"a loop of links", Kind::loopOfLinks, ELOOP},
            {"a name too long", Kind::nameTooLong, ENAMETOOLONG},
        };
    }
};
