#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

// A file system of a few kilobytes that a test can fill to the last byte: a full disk, for real.
//
// Mounting needs root, and the mount must not outlive the test or be seen by anyone else: a test
// program that uses this enters a mount namespace of its own before main() runs (and so before any
// thread starts: every thread and child process sees the mounts), by defining
//     static const bool privateMounts = SmallTmpfs::enterPrivateMountNamespace();
// at namespace scope. Where that is not allowed, available() is false and whyNot() says why.
class SmallTmpfs {
public:
    static bool enterPrivateMountNamespace() {
        if (::unshare(CLONE_NEWNS) != 0) {
            namespaceProblem() = QStringLiteral("no mount namespace of our own: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // Mounts made here stay here.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            namespaceProblem() = QStringLiteral("mounts cannot be made private: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        namespaceReady() = true;
        return true;
    }

    explicit SmallTmpfs(qint64 bytes) {
        if (!namespaceReady()) {
            m_problem = namespaceProblem().isEmpty() ? QStringLiteral("the test program has no mount namespace of its own")
                                                     : namespaceProblem();
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            m_problem = QStringLiteral("tmpfs cannot be mounted: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallTmpfs() {
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
        }
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool available() const { return m_mounted; }
    const QString& whyNot() const { return m_problem; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    qint64 freeBytes() const {
        struct statvfs info {};
        if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &info) != 0) {
            return -1;
        }
        return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
    }

    // Takes up the room left but `leave` bytes with a filler file; true when no more than that is left.
    bool fill(qint64 leave = 0) {
        QFile filler(m_dir.filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append)) {
            return false;
        }
        const QByteArray block(4096, 'f');
        while (freeBytes() > leave) {
            const qint64 room = freeBytes() - leave;
            if (filler.write(block.constData(), std::min<qint64>(room, block.size())) <= 0 || !filler.flush()) {
                break;
            }
        }
        return freeBytes() <= leave;
    }
    // Gives the room back.
    void unfill() { QFile::remove(m_dir.filePath(QStringLiteral(".filler"))); }

    // Mounted again read-only: even root cannot write there then.
    bool makeReadOnly() {
        return m_mounted && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                                    MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    static bool& namespaceReady() {
        static bool ready = false;
        return ready;
    }
    static QString& namespaceProblem() {
        static QString problem;
        return problem;
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_problem;
};
