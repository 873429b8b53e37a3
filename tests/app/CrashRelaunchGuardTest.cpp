/*
 * Tests the crash guard from outside: a small probe program installs it and then crashes or exits,
 * as the crash would otherwise end the test run itself. Each run gets its own temporary folder for
 * the sentinel and for the marker that a relaunched copy writes, so no run sees the files of
 * another. The tests judge by the exit status, the log and those two files. The last test needs no
 * probe: it asks for the sentinel's path under changed environment variables and puts them back.
 */
#include "app/CrashRelaunchGuard.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

struct ProbeRun {
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1;
    qint64 pid = 0;
    QString log;
};

// Runs the probe to its end and gathers what it left. The action is "abort", "segv" or "bus";
// another word, such as "exit", makes the probe return 0 after installing the guard.
ProbeRun runProbe(const QTemporaryDir& dir, const QString& action) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With this variable set the probe takes itself for the relaunched copy: it would write the
    // marker and leave without installing the guard.
    env.remove(QString::fromLatin1(CrashRelaunchGuard::kRelaunchedAfterVariable));
    env.insert(QStringLiteral("PROBE_SENTINEL"), dir.filePath(QStringLiteral("sentinel")));
    env.insert(QStringLiteral("PROBE_MARKER"), dir.filePath(QStringLiteral("relaunched")));
    env.insert(QStringLiteral("PROBE_ACTION"), action);
    // The tests look for the guard's log lines, so its categories are switched on whatever the
    // defaults are. The merged channels below bring standard error, where Qt may log, into the
    // text that is read.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.quelvox.app.*=true"));
    // In the sanitizer build the sanitizer's own handlers of fatal signals would stand between the probe
    // and the system (ignored by any other build).
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":handle_segv=0:handle_sigbus=0"));
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(CRASH_GUARD_PROBE), {});
    EXPECT_TRUE(probe.waitForStarted(5000));
    // Read while the probe is known to have started: QProcess reports 0 once the process has
    // finished.
    const qint64 pid = probe.processId();
    EXPECT_TRUE(probe.waitForFinished(10000));
    return {probe.exitStatus(), probe.exitCode(), pid, QString::fromUtf8(probe.readAll())};
}

// Leaves a sentinel as a crash that many seconds ago would have. It returns void because the
// ASSERT macros need that; a failed one leaves this helper but not the test that called it.
void writeSentinelAged(const QString& path, int ageSeconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x01", 1);
    file.close();
    // Set after the file is closed, as writing to it would bring its modification time back to
    // now.
    const auto when = static_cast<time_t>(QDateTime::currentSecsSinceEpoch() - ageSeconds);
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// The relaunched copy is detached from us; give it a moment to leave its marker.
QByteArray waitForMarker(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        QFile marker(path);
        if (marker.open(QIODevice::ReadOnly)) {
            // The file exists for a moment before its content is written, so an empty one counts
            // as not there yet. After five seconds the empty result makes the caller's comparison
            // fail.
            if (const QByteArray content = marker.readAll(); !content.isEmpty()) {
                return content;
            }
        }
        QThread::msleep(20);
    }
    return {};
}

}  // namespace

TEST(CrashRelaunchGuard, FatalSignalsLeaveTheSentinelAndRelaunchOnce) {
    for (const char* action : {"abort", "segv"}) {
        // A fresh folder per signal: the marker left by "abort" would otherwise be found in the
        // "segv" round.
        QTemporaryDir dir;
        const ProbeRun run = runProbe(dir, QString::fromLatin1(action));

        // The guard's handler ends the process itself with code 1, so the system sees an ordinary
        // exit. A signal left to its default action would give CrashExit, as the tests further
        // down expect.
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << action;
        EXPECT_EQ(run.exitCode, 1) << action;
        EXPECT_TRUE(run.log.contains(QStringLiteral("CrashRelaunchGuard installed"))) << run.log.toStdString();
        QFile sentinel(dir.filePath(QStringLiteral("sentinel")));
        ASSERT_TRUE(sentinel.open(QIODevice::ReadOnly)) << action;
        EXPECT_EQ(sentinel.readAll(), QByteArray("\x01", 1)) << action;
        // The fresh copy learns which process crashed, so it can wait for it to be gone.
        EXPECT_EQ(waitForMarker(dir.filePath(QStringLiteral("relaunched"))), QByteArray::number(run.pid)) << action;
    }
}

TEST(CrashRelaunchGuard, SentinelAgeDecidesWhetherTheGuardInstalls) {
    struct Case {
        int sentinelAgeSeconds;  // -1: no sentinel
        bool expectInstalled;
        bool expectSentinelKept;
    };
    // The row without a sentinel shows that a clean exit leaves none behind. At 3 seconds the
    // guard stands aside and removes the file; at 11 it installs and leaves the old file in place.
    // The limit lies somewhere between these two ages, and the test does not pin it closer.
    const Case cases[] = {
        {-1, true, false},
        {3, false, false},  // a crash moments ago: this copy is the relaunch, so no second relaunch
        {11, true, true},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString sentinel = dir.filePath(QStringLiteral("sentinel"));
        if (c.sentinelAgeSeconds >= 0) {
            writeSentinelAged(sentinel, c.sentinelAgeSeconds);
        }
        const ProbeRun run = runProbe(dir, QStringLiteral("exit"));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.log.contains(QStringLiteral("CrashRelaunchGuard installed")), c.expectInstalled)
            << c.sentinelAgeSeconds << run.log.toStdString();
        // Expected for the 3 second row alone: neither a missing sentinel nor an old one may be
        // reported as a recent crash.
        EXPECT_EQ(run.log.contains(QStringLiteral("recent crash detected")),
                  !c.expectInstalled && c.sentinelAgeSeconds >= 0);
        EXPECT_EQ(QFileInfo::exists(sentinel), c.expectSentinelKept) << c.sentinelAgeSeconds;
    }
}

TEST(CrashRelaunchGuard, AYoungSentinelMeansTheNextCrashIsNotRelaunched) {
    QTemporaryDir dir;
    writeSentinelAged(dir.filePath(QStringLiteral("sentinel")), 2);
    const ProbeRun run = runProbe(dir, QStringLiteral("abort"));
    EXPECT_EQ(run.exitStatus, QProcess::CrashExit);
    // The start saw the young sentinel and left no handler behind to relaunch it when it crashed.
    EXPECT_TRUE(run.log.contains(QStringLiteral("recent crash detected"))) << run.log.toStdString();
    EXPECT_FALSE(run.log.contains(QStringLiteral("CrashRelaunchGuard installed"))) << run.log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("relaunched"))));
}

// SIGBUS stands for the signals the guard does not take: the process dies by the signal itself and
// no sentinel is written. This depends on runProbe() switching off the sanitizer's own handler for
// it.
TEST(CrashRelaunchGuard, OtherSignalsAreLeftToTheSystem) {
    QTemporaryDir dir;
    const ProbeRun run = runProbe(dir, QStringLiteral("bus"));
    EXPECT_EQ(run.exitStatus, QProcess::CrashExit);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("sentinel"))));
}

TEST(CrashRelaunchGuard, SentinelLivesInThePerUserRuntimeFolder) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
        GTEST_SKIP() << "no XDG_RUNTIME_DIR outside the test session";
    }
    EXPECT_EQ(CrashRelaunchGuard::sentinelPath(), runtime + QStringLiteral("/com.quelvox.crash-sentinel"));

    // Without one, a private folder of the user's own in the temporary folder; never a name shared there.
    QTemporaryDir temporary;
    // The second call must give a different path from the first, so the path has to be worked out
    // from the environment on each call and not remembered.
    qunsetenv("XDG_RUNTIME_DIR");
    const QByteArray temporaryBefore = qgetenv("TMPDIR");
    // Pointing the temporary folder at an empty one means the private folder is created by this
    // call, not found from an earlier run, so its permissions below are those the guard gave it.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const QString own = temporary.filePath(QStringLiteral("quelvox-%1").arg(::geteuid()));
    EXPECT_EQ(CrashRelaunchGuard::sentinelPath(), own + QStringLiteral("/com.quelvox.crash-sentinel"));
    struct stat made {};
    // lstat does not follow links, so a symbolic link to a directory would fail the check that
    // follows.
    ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &made), 0);
    EXPECT_TRUE(S_ISDIR(made.st_mode));
    // The mask drops the file type bits and leaves the permissions: read, write and enter for the
    // owner, nothing for anyone else.
    EXPECT_EQ(made.st_mode & 0777, 0700u);
    // The environment belongs to the whole test process, so both variables are put back for the
    // tests that run after this one. TMPDIR is unset again if it had no value before.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    if (temporaryBefore.isEmpty()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", temporaryBefore);
    }
}
