#include "platform/base/QuelvoxProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Which program the launcher, login and relaunch entries start, for the layouts Quelvox runs from: a build
// or system folder, where the quelvox front sits beside the application or not, and a self-updating copy,
// whose entries must go through its "current" link to follow updates, but only to a version of that copy.

namespace {

void makeProgram(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

struct Layout {
    const char* name;
    QStringList programs;       // relative to the temporary folder
    const char* currentLink;    // the "current" link's target, or nullptr
    const char* self;           // the running program
    const char* expected;       // what the entries start
};

class QuelvoxProgramTest : public ::testing::TestWithParam<Layout> {};

TEST_P(QuelvoxProgramTest, EntriesStartTheFrontAndFollowACopysUpdates) {
    const Layout& layout = GetParam();
    QTemporaryDir dir;
    for (const QString& program : layout.programs) {
        makeProgram(dir.filePath(program));
    }
    if (layout.currentLink) {
        ASSERT_TRUE(QFile::link(QString::fromLatin1(layout.currentLink), dir.filePath(QStringLiteral("copy/current"))));
    }
    EXPECT_EQ(QuelvoxProgram::pathFor(dir.filePath(QString::fromLatin1(layout.self))),
              dir.filePath(QString::fromLatin1(layout.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, QuelvoxProgramTest,
    ::testing::Values(
        Layout{"BuildFolderWithFront", {"app/quelvox", "app/quelvox-app"}, nullptr, "app/quelvox-app", "app/quelvox"},
        Layout{"ApplicationAlone", {"app/quelvox-app"}, nullptr, "app/quelvox-app", "app/quelvox-app"},
        Layout{"SelfUpdatingCopy",
               {"copy/versions/7/bin/quelvox", "copy/versions/7/bin/quelvox-app"},
               "versions/7",
               "copy/versions/7/bin/quelvox-app",
               "copy/current/bin/quelvox"},
        // A version still running after the next one was installed (at quit): entries start the new one.
        Layout{"CopyWhoseCurrentIsTheNextVersion",
               {"copy/versions/7/bin/quelvox", "copy/versions/7/bin/quelvox-app", "copy/versions/8/bin/quelvox"},
               "versions/8",
               "copy/versions/7/bin/quelvox-app",
               "copy/current/bin/quelvox"},
        Layout{"CurrentLeadingOutOfTheCopy",
               {"copy/versions/7/bin/quelvox", "elsewhere/bin/quelvox"},
               "../elsewhere",
               "copy/versions/7/bin/quelvox",
               "copy/versions/7/bin/quelvox"},
        Layout{"VersionsLayoutWithoutLink",
               {"copy/versions/7/bin/quelvox"},
               nullptr,
               "copy/versions/7/bin/quelvox",
               "copy/versions/7/bin/quelvox"}),
    [](const ::testing::TestParamInfo<Layout>& layout) { return std::string(layout.param.name); });

}  // namespace
