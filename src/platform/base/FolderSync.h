#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

// Makes the entries of `folder` (a file renamed or created in it) durable: after a rename, syncing the
// file alone leaves the new name to chance on a crash. Best effort: a folder that cannot be opened is
// left as it is.
inline void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
