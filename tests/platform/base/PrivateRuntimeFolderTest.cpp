#include "platform/base/PrivateRuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobodyUid = 65534;

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

struct Stat {
    mode_t mode = 0;
    uid_t owner = 0;
};

Stat statOf(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return {info.st_mode, info.st_uid};
}

// Where the folder is looked for: a runtime folder and a temporary folder, each prepared by the case.
struct FolderCase {
    const char* name;
    bool needsRoot;  // gives files to another user
    // Prepares both folders under `root`; returns the runtime folder to pass ("" for none).
    std::function<QString(const QDir& root, const QString& fallback)> prepare;
    bool usesRuntime;     // the runtime folder is the answer
    const char* problem;  // what the problem says, among its words; null when the answer is usable
};

const FolderCase kCases[] = {
    {"a private runtime folder", false,
     [](const QDir& root, const QString&) {
         root.mkdir(QStringLiteral("runtime"));
         QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
         return root.filePath(QStringLiteral("runtime"));
     },
     true, nullptr},
    {"no runtime folder: one of our own is made", false, [](const QDir&, const QString&) { return QString(); }, false,
     nullptr},
    {"a runtime folder others can open", false,
     [](const QDir& root, const QString&) {
         root.mkdir(QStringLiteral("runtime"));
         ::chmod(native(root.filePath(QStringLiteral("runtime"))).c_str(), 0755);
         return root.filePath(QStringLiteral("runtime"));
     },
     false, nullptr},
    {"a runtime folder of another user", true,
     [](const QDir& root, const QString&) {
         root.mkdir(QStringLiteral("runtime"));
         ::chmod(native(root.filePath(QStringLiteral("runtime"))).c_str(), 0700);
         EXPECT_EQ(::chown(native(root.filePath(QStringLiteral("runtime"))).c_str(), kNobodyUid, kNobodyUid), 0);
         return root.filePath(QStringLiteral("runtime"));
     },
     false, nullptr},
    {"our folder's name taken by another user", true,
     [](const QDir&, const QString& fallback) {
         QDir().mkdir(fallback);
         ::chmod(native(fallback).c_str(), 0700);
         EXPECT_EQ(::chown(native(fallback).c_str(), kNobodyUid, kNobodyUid), 0);
         return QString();
     },
     false, "belongs to another user"},
    {"our folder open to others", false,
     [](const QDir&, const QString& fallback) {
         QDir().mkdir(fallback);
         ::chmod(native(fallback).c_str(), 0755);
         return QString();
     },
     false, "can be opened by other users"},
    {"our folder's name a link to a private folder", false,
     [](const QDir& root, const QString& fallback) {
         root.mkdir(QStringLiteral("elsewhere"));
         ::chmod(native(root.filePath(QStringLiteral("elsewhere"))).c_str(), 0700);
         QFile::link(root.filePath(QStringLiteral("elsewhere")), fallback);
         return QString();
     },
     false, "is a link"},
    {"our folder's name a file", false,
     [](const QDir&, const QString& fallback) {
         QFile file(fallback);
         EXPECT_TRUE(file.open(QIODevice::WriteOnly));
         return QString();
     },
     false, "is not a folder"},
};

}  // namespace

// The folder is always one only this user can reach: the runtime folder when it is such a folder, else
// one of our own in the temporary folder, made private; a name someone else took or opened is refused
// and left as it was, never a bare name in a shared folder.
TEST(PrivateRuntimeFolder, IsOnlyEverAFolderNobodyElseCanReach) {
    for (const FolderCase& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            continue;  // files cannot be given to another user
        }
        QTemporaryDir rootDir;
        const QDir root(rootDir.path());
        root.mkdir(QStringLiteral("tmp"));
        const QString temporary = root.filePath(QStringLiteral("tmp"));
        const QString fallback = temporary + QStringLiteral("/quelvox-%1").arg(::geteuid());
        const QString runtime = c.prepare(root, fallback);
        const Stat before = statOf(native(fallback));

        const PrivateRuntimeFolder::Location found = PrivateRuntimeFolder::locate(native(runtime), native(temporary));

        if (c.usesRuntime) {
            EXPECT_EQ(found.path, native(runtime));
        } else {
            EXPECT_EQ(found.path, native(fallback));
        }
        if (c.problem == nullptr) {
            EXPECT_TRUE(found.isUsable()) << found.problem;
            const Stat made = statOf(found.path);
            EXPECT_TRUE(S_ISDIR(made.mode));
            EXPECT_EQ(made.mode & 0777, 0700u);
            EXPECT_EQ(made.owner, ::geteuid());
        } else {
            EXPECT_FALSE(found.isUsable());
            EXPECT_NE(found.problem.find(c.problem), std::string::npos) << found.problem;
            EXPECT_NE(found.problem.find(native(fallback)), std::string::npos) << found.problem;
            // Left exactly as it was found: it may be somebody else's.
            const Stat after = statOf(native(fallback));
            EXPECT_EQ(after.mode, before.mode);
            EXPECT_EQ(after.owner, before.owner);
        }
    }
}
