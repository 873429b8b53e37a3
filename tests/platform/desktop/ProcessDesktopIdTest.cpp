/*
 * Checks how a pid is traced to an installed desktop entry through three sources: the launcher's
 * environment variables, the executable, and the name of the systemd unit. The fixture writes its
 * own desktop files into a temporary directory, start() runs a real child and waits until /proc
 * describes it, and idOf() looks the pid up against those files alone. The control group test
 * starts no child; it writes a small proc tree and passes its root to idOf(). The last test sets
 * two sources against each other to fix their order.
 */
#include "platform/desktop/ProcessDesktopId.h"

#include "support/Eventually.h"
#include "support/ProcessWaits.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The installed application of a running process, from real processes started with a launcher's
// environment or from an executable a desktop file starts; the control group of an application scope
// from a /proc of the test's making (no process can be put into one here without a systemd user manager).

namespace {

class ProcessDesktopIdTest : public ::testing::Test {
protected:
    // The directory has to exist before install() opens files in it, as QFile creates no folders.
    // A failed assertion inside install() leaves only install(), but googletest still skips the
    // test body after a fatal failure in SetUp.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(applications()));
        // The three Exec lines differ in shape: a bare program with a field code, an absolute
        // path, and an absolute path with a field code.
        install(QStringLiteral("org.example.Notes"), QStringLiteral("notes-editor %U"));
        install(QStringLiteral("org.example.Shell"), QStringLiteral("/usr/bin/example-shell"));
        install(QStringLiteral("firefox-esr"), QStringLiteral("/usr/lib/firefox-esr/firefox-esr %u"));
    }

    // Runs even when an assertion has ended the test early, and before the members are destroyed,
    // so the children are dealt with while the directory holding their copied executables still
    // exists.
    void TearDown() override {
        for (auto& process : processes) {
            killAndWait(*process);
        }
    }

    QString applications() const { return dir.filePath(QStringLiteral("applications")); }

    // The id becomes the file name without its suffix, and that is the id the tests expect back.
    // The file is flushed and closed when `file` goes out of scope, so it is complete on return.
    void install(const QString& id, const QString& exec) {
        QFile file(applications() + QLatin1Char('/') + id + QStringLiteral(".desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + exec.toUtf8() + "\n");
    }

    // A process that waits: `program` through a shell that first exports `exports` ("$$" is its pid).
    qint64 start(const QString& program, const QString& exports, const QProcessEnvironment& environment) {
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessEnvironment(environment);
        // exec replaces the shell without changing the pid, so processId() later names the program
        // itself and "$$" in `exports` expands to that same number. `exports` has to end with a
        // semicolon, since exec follows on the same line.
        process->start(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), exports + QStringLiteral(" exec ") + program + QStringLiteral(" 600")});
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_TRUE(process->waitForStarted());
        // Until the program runs, /proc shows the test forked, then the shell; its environment shows
        // once the exec has laid it out.
        const QString proc = QStringLiteral("/proc/%1/").arg(process->processId());
        // The exe link in /proc points to the real file, so symbolic links such as /bin to
        // /usr/bin must be resolved on this side too, or the two paths would never match.
        const QString wanted = QFileInfo(QStandardPaths::findExecutable(program)).canonicalFilePath();
        EXPECT_TRUE(eventually([&] {
            QFile environ(proc + QStringLiteral("environ"));
            return QFileInfo(proc + QStringLiteral("exe")).canonicalFilePath() == wanted &&
                   environ.open(QIODevice::ReadOnly) && !environ.read(1).isEmpty();
        })) << wanted.toStdString();
        return process->processId();
    }

    // Only the fixture's directory is given to DesktopEntries, so applications installed on the
    // host cannot change a result. No application found becomes nullopt, which the case tables
    // compare directly.
    std::optional<QString> idOf(qint64 pid, const QString& procRoot = QStringLiteral("/proc")) {
        DesktopEntries entries({applications()});
        const std::optional<InstalledApplication> found = ProcessDesktopId::of(pid, entries, procRoot);
        return found ? std::optional<QString>(found->bundleID) : std::nullopt;
    }

    QTemporaryDir dir;
    // Held by pointer because a QProcess can be neither copied nor moved when the vector grows.
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ProcessDesktopIdTest, TheLauncherEnvironmentNamesTheApplicationUnlessItWasInherited) {
    const QString notes = applications() + QStringLiteral("/org.example.Notes.desktop");
    struct Case {
        const char* name;
        QString file;
        QString exports;
        std::optional<QString> id;
    };
    // Every case runs sleep, which no desktop file here starts, so only the environment can name
    // an application. In the third case the variable says 1 while the child has another pid, so
    // the desktop file was meant for a different process and the answer is nullopt.
    const Case cases[] = {
        {"launched, with its own pid", notes, QStringLiteral("export GIO_LAUNCHED_DESKTOP_FILE_PID=$$;"),
         QStringLiteral("org.example.Notes")},
        {"launched, no pid given", notes, QString(), QStringLiteral("org.example.Notes")},
        {"inherited from the process that was launched", notes,
         QStringLiteral("export GIO_LAUNCHED_DESKTOP_FILE_PID=1;"), std::nullopt},
        {"a desktop file that is not installed", QStringLiteral("/nowhere/org.example.Gone.desktop"), QString(),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The test may itself have been started by a launcher; a pid left over from that would not
        // match the child and would spoil the case that gives none.
        environment.remove(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE_PID"));
        environment.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), c.file);
        EXPECT_EQ(idOf(start(QStringLiteral("sleep"), c.exports, environment)), c.id);
    }
}

// A program started otherwise (from a terminal, by a script) is known by its executable.
TEST_F(ProcessDesktopIdTest, TheExecutableNamesTheApplicationItsDesktopFileStarts) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"));
    struct Case {
        QString executable;
        std::optional<QString> id;
    };
    const Case cases[] = {
        {QStringLiteral("notes-editor"), QStringLiteral("org.example.Notes")},    // Exec's program
        {QStringLiteral("firefox-esr"), QStringLiteral("firefox-esr")},           // Exec's program with a path
        {QStringLiteral("unknown-tool"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable.toStdString());
        // The copy lies in the temporary directory while the Exec line of firefox-esr points to
        // /usr/lib, so the match has to come from the program's file name, not its full path.
        const QString copy = dir.filePath(c.executable);
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
        ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
        EXPECT_EQ(idOf(start(copy, QString(), environment)), c.id);
    }
}

TEST_F(ProcessDesktopIdTest, TheApplicationScopeOfTheControlGroup) {
    struct Case {
        QString unit;
        QString id;  // from the unit name
        // Differs from `id` for org.example.Gone: the unit name yields an id, but no desktop file
        // has it.
        std::optional<QString> installed;
    };
    // In app-gnome-firefox\x2desr-1234.scope the launcher "gnome" and the number 1234 fall away,
    // and \x2d is systemd's escape for a hyphen inside a name, which leaves firefox-esr. The Shell
    // unit has no launcher part, and its id ends at the "@".
    const Case cases[] = {
        {QStringLiteral("app-gnome-org.example.Notes-4242.scope"), QStringLiteral("org.example.Notes"),
         QStringLiteral("org.example.Notes")},
        {QStringLiteral("app-org.example.Shell@0f3a9c.service"), QStringLiteral("org.example.Shell"),
         QStringLiteral("org.example.Shell")},
        {QStringLiteral("app-flatpak-org.example.Notes-77.scope"), QStringLiteral("org.example.Notes"),
         QStringLiteral("org.example.Notes")},
        {QStringLiteral("app-gnome-firefox\\x2desr-1234.scope"), QStringLiteral("firefox-esr"),
         QStringLiteral("firefox-esr")},
        {QStringLiteral("app-org.example.Gone-12.scope"), QStringLiteral("org.example.Gone"), std::nullopt},
        {QStringLiteral("session-2.scope"), QString(), std::nullopt},
        {QStringLiteral("app.slice"), QString(), std::nullopt},
    };
    const QString proc = dir.filePath(QStringLiteral("proc"));
    // Raised before use, so the first case gets proc/101 and each case a directory of its own. It
    // holds nothing but cgroup, so neither an environment nor an executable can supply the answer.
    qint64 pid = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit.toStdString());
        EXPECT_EQ(ProcessDesktopId::fromUnitName(c.unit), c.id);
        ++pid;
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("%1/%2").arg(proc).arg(pid)));
        QFile cgroup(QStringLiteral("%1/%2/cgroup").arg(proc).arg(pid));
        ASSERT_TRUE(cgroup.open(QIODevice::WriteOnly));
        cgroup.write("0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + c.unit.toUtf8() + "\n");
        // QFile buffers its writes; without the close, the lookup below could find the file still
        // empty.
        cgroup.close();
        EXPECT_EQ(idOf(pid, proc), c.installed);
    }
}

// The launcher's word goes first: a program launched as one application whose executable another
// desktop file also starts.
TEST_F(ProcessDesktopIdTest, TheLauncherGoesBeforeTheExecutable) {
    const QString copy = dir.filePath(QStringLiteral("notes-editor"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A bare file name here, where the first test gives a full path; both have to lead to the
    // installed entry. The executable alone would give org.example.Notes.
    environment.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), QStringLiteral("org.example.Shell.desktop"));
    environment.remove(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE_PID"));
    EXPECT_EQ(idOf(start(copy, QString(), environment)), QStringLiteral("org.example.Shell"));
}

}  // namespace
