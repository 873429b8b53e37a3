#include "platform/base/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

RegularFile::Problem judge(const struct stat& info, RegularFile::Links links) {
    if (S_ISLNK(info.st_mode)) {
        return RegularFile::Problem::symbolicLink;
    }
    if (!S_ISREG(info.st_mode)) {
        return RegularFile::Problem::notRegular;
    }
    if (links == RegularFile::Links::refused && info.st_nlink != 1) {
        return RegularFile::Problem::severalNames;
    }
    return RegularFile::Problem::none;
}

}  // namespace

RegularFile::Problem RegularFile::check(const QString& path, Links links) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    const int looked =
        links == Links::followed ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info);
    if (looked != 0) {
        return Problem::missing;
    }
    return judge(info, links);
}

RegularFile RegularFile::open(const QString& path, int flags, Links links) {
    if (const Problem seen = check(path, links); seen != Problem::none) {
        return RegularFile(-1, seen, 0);
    }
    const int noFollow = links == Links::refused ? O_NOFOLLOW : 0;
    // Non-blocking only for the open itself: a pipe put in place since the look must not hang it.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NONBLOCK | noFollow);
    if (fd < 0) {
        const int error = errno;
        return RegularFile(-1, error == ELOOP ? Problem::symbolicLink : Problem::openFailed, error);
    }
    RegularFile file(fd, Problem::none, 0);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        file.m_problem = Problem::openFailed;
        file.m_error = errno;
    } else {
        file.m_problem = judge(info, links);
    }
    if (file.m_problem != Problem::none) {
        ::close(fd);
        file.m_fd = -1;
        return file;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return file;
}

RegularFile::~RegularFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_problem(other.m_problem), m_error(other.m_error) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_problem = other.m_problem;
        m_error = other.m_error;
    }
    return *this;
}

QString RegularFile::describe(Problem problem) {
    switch (problem) {
    case Problem::none:
        return QStringLiteral("a regular file");
    case Problem::missing:
        return QStringLiteral("missing");
    case Problem::notRegular:
        return QStringLiteral("not a regular file");
    case Problem::symbolicLink:
        return QStringLiteral("a symbolic link");
    case Problem::severalNames:
        return QStringLiteral("a file with another name elsewhere (hard link)");
    case Problem::openFailed:
        return QStringLiteral("cannot be opened");
    }
    return {};
}
