// The real Quelvox started on a home whose data folder, or its Recordings folder, cannot be used, as a
// user without root's powers over files meets it (a chmod 000, a file where the folder should be, a loop
// of links): it comes up all the same, its window on the screen and its socket answering, says which
// folder is wrong and why, and a dictation says why it cannot record.
#include "support/QuelvoxProcess.h"
#include "support/UnreachableFolder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs the program as an ordinary user meets permissions: root's powers over files dropped.
QStringList withoutFileOverride() {
    if (::geteuid() != 0) {
        return {};
    }
    return {QStringLiteral("capsh"), QStringLiteral("--drop=cap_dac_override,cap_dac_read_search,cap_fowner"),
            QStringLiteral("--"), QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\"")};
}

TEST(UnusableFoldersStartEndToEndTest, TheAppComesUpSaysWhichFolderAndWhyAndAnswersItsSocket) {
    using Kind = UnreachableFolder::Kind;
    struct Case {
        const char* name;
        const char* folder;  // under the data home
        Kind kind;
        const char* logged;      // what the start says of it
        const char* recordings;  // what is wrong with the Recordings folder, at start and at a dictation
    };
    const Case cases[] = {
        {"Recordings a file", "com.quelvox.app/Recordings", Kind::notAFolder, "Error creating directory", "is a file"},
        {"data folder unreadable", "com.quelvox.app", Kind::permissionDenied,
         "History notice: Quelvox could not open your history", "cannot be read"},
        {"data folder a loop of links", "com.quelvox.app", Kind::loopOfLinks,
         "History notice: Quelvox could not open your history", "lies behind links that lead round in a loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(QuelvoxProcess::writeSettings(
            home, {{QStringLiteral("hasCompletedOnboarding"), true}, {QStringLiteral("hasSetInitialDefaults"), true}}));
        const QString folder = home.filePath(QStringLiteral("data/") + QString::fromLatin1(c.folder));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
        ASSERT_TRUE((UnreachableFolder{c.name, c.kind, 0}.makeAt(folder)));

        QuelvoxProcess::Options options;
        options.wrapper = withoutFileOverride();
        QuelvoxProcess quelvox(home, options);
        EXPECT_NE(quelvox.mainWindow(20s), 0U) << quelvox.output().toStdString();
        EXPECT_TRUE(quelvox.logged(QString::fromLatin1(c.logged))) << quelvox.output().toStdString();
        const QString recordings = home.filePath(QStringLiteral("data/com.quelvox.app/Recordings"));
        const QString reason = QString::fromLatin1(c.recordings);
        EXPECT_TRUE(
            quelvox.logged(QStringLiteral("Error creating directory %1: the folder %2").arg(recordings, reason)))
            << quelvox.output().toStdString();

        // The socket answers, and the dictation it starts says why nothing records, as the start said it.
        const qsizetype before = quelvox.output().size();
        const QuelvoxProcess::Command toggle =
            QuelvoxProcess::command(home, {QStringLiteral("--dictate"), QStringLiteral("toggle")});
        EXPECT_EQ(toggle.exitCode, 0) << toggle.errors.toStdString();
        EXPECT_TRUE(quelvox.logged(
            QStringLiteral("Recording failed to start: the Recordings folder (%1) %2.").arg(recordings, reason), 20s,
            before))
            << quelvox.output().toStdString();
        EXPECT_TRUE(quelvox.quit());
        UnreachableFolder::undoAt(folder);
    }
}

}  // namespace
