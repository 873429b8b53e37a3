/*
 * Runs a separate probe program and judges it by its exit code and the lines left in a report
 * file. runProbe passes the paths through environment variables, waits for the process it started
 * to end, then polls the report, since a copy started by the probe may still be writing. The
 * failure test also drives AppRelauncher inside this process, with a counter in place of quitting.
 */
#include "platform/base/AppRelauncher.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

// The relaunch as real processes: a copy that holds the single instance starts a fresh one and quits, and
// exactly one copy runs afterwards, the new one, holding the single instance; a program that cannot be
// started is reported and nothing quits.

namespace {

QStringList readReport(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Polls every 20 ms for up to 15 s. On timeout it returns whatever lines are there, so callers
// check the size before indexing.
QStringList waitForLines(const QString& path, int count) {
    QElapsedTimer timer;
    timer.start();
    QStringList lines = readReport(path);
    while (lines.size() < count && timer.elapsed() < 15000) {
        QThread::msleep(20);
        lines = readReport(path);
    }
    return lines;
}

// Signal 0 is not delivered; kill only checks that the process exists and may be signalled.
bool isRunning(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

struct ProbeRun {
    int exitCode = -1;
    QStringList report;
};

ProbeRun runProbe(const QTemporaryDir& dir, const QString& program, int expectedLines) {
    const QString reportPath = dir.filePath(QStringLiteral("report"));
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The probe inherits this environment, so a value left in the test run's own must not reach
    // the first copy.
    env.remove(QString::fromLatin1(AppRelauncher::kRelaunchedAfterVariable));
    env.insert(QStringLiteral("PROBE_REPORT"), reportPath);
    env.insert(QStringLiteral("PROBE_SOCKET"), dir.filePath(QStringLiteral("instance.socket")));
    env.insert(QStringLiteral("PROBE_PROGRAM"), program);
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(RELAUNCH_PROBE), {});
    EXPECT_TRUE(probe.waitForStarted(5000));
    EXPECT_TRUE(probe.waitForFinished(15000));
    // The exit code is that of the first copy alone. A copy it starts is not this QProcess's
    // process, so its line can only be awaited in the report.
    return {probe.exitCode(), waitForLines(reportPath, expectedLines)};
}

TEST(AppRelauncher, TheNewCopyWaitsForTheOldOneAndIsTheOnlyOneRunningAfter) {
    QTemporaryDir dir;
    const ProbeRun run = runProbe(dir, QStringLiteral(RELAUNCH_PROBE), 2);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.report.size(), 2) << run.report.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(run.report.at(0), QStringLiteral("first quit 0"));
    // Four words are expected, as in "second 4242 after-first-exited primary", with the process id
    // at index 1.
    const QStringList second = run.report.at(1).split(QLatin1Char(' '));
    ASSERT_EQ(second.size(), 4);
    EXPECT_EQ(second.at(0), QStringLiteral("second"));
    EXPECT_EQ(second.at(2), QStringLiteral("after-first-exited"));
    EXPECT_EQ(second.at(3), QStringLiteral("primary"));
    const qint64 newCopy = second.at(1).toLongLong();
    // The new copy outlives the probe run, so the test has to end it itself.
    EXPECT_TRUE(isRunning(newCopy));
    ::kill(static_cast<pid_t>(newCopy), SIGTERM);
}

TEST(AppRelauncher, AProgramThatCannotStartIsReportedAndNothingQuits) {
    QTemporaryDir dir;
    // Created without execute permission, this file exists but cannot be run, unlike the missing
    // path tried beside it.
    const QString notExecutable = dir.filePath(QStringLiteral("quelvox"));
    {
        QFile file(notExecutable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a program");
    }
    for (const QString& program : {dir.filePath(QStringLiteral("missing/quelvox")), notExecutable}) {
        SCOPED_TRACE(program.toStdString());
        int quits = 0;
        AppRelauncher relauncher(program, [&] { ++quits; });
        const auto relaunched = relauncher.relaunch();
        ASSERT_FALSE(relaunched);
        EXPECT_FALSE(relaunched.error().description.isEmpty());
        EXPECT_EQ(quits, 0);
    }

    // The same as real processes: the copy keeps running and says why.
    QTemporaryDir processDir;
    const ProbeRun run = runProbe(processDir, notExecutable, 2);
    EXPECT_EQ(run.exitCode, 3);
    ASSERT_EQ(run.report.size(), 2);
    EXPECT_TRUE(run.report.first().startsWith(QLatin1String("first failed "))) << run.report.first().toStdString();
    EXPECT_EQ(run.report.last(), QStringLiteral("first quit 3")) << "it ran on until it chose to end";
}

}  // namespace
