#include "platform/base/FreeName.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

int FreeName::lookUp(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? 0 : errno;
}

FreeName::Found FreeName::beside(const QString& base, const std::function<int(const QString&)>& lookUp) {
    for (int counter = 1; counter <= kMostTries; ++counter) {
        const QString candidate = counter == 1 ? base : base + u'-' + QString::number(counter);
        const int answer = lookUp(candidate);
        if (answer == ENOENT) {
            return {candidate, 0};
        }
        if (answer != 0) {
            return {QString(), answer};
        }
    }
    return {QString(), EEXIST};
}
