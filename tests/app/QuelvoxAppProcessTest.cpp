// Quelvox started as users start it: a real process with its own settings, data and runtime folders.
#include "support/SqliteProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct Home {
    QTemporaryDir dir;
    QString config() const { return dir.filePath(QStringLiteral("config")); }
    QString data() const { return dir.filePath(QStringLiteral("data")); }
};

QProcessEnvironment environmentFor(const Home& home, const QString& runtime) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.config());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.data());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.quelvox.app.*=true"));
    env.remove(QStringLiteral("QUELVOX_RELAUNCHED_AFTER_PID"));
    return env;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

}  // namespace

TEST(QuelvoxAppProcess, FirstStartSecondCopyAndTermination) {
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Home firstHome;
    QProcess first;
    first.setProcessEnvironment(environmentFor(firstHome, runtime.path()));
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QStringLiteral(QUELVOX_EXECUTABLE), {});
    ASSERT_TRUE(first.waitForStarted(5000));

    // The first start creates the store with its exact columns and turns launch at login on.
    const QString store = firstHome.data() + QStringLiteral("/com.quelvox.app/default.store");
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(store + QStringLiteral("-wal")); }, 15000))
        << first.readAll().toStdString();
    SqliteProbe probe(store);
    EXPECT_EQ(probe.columnNames(QStringLiteral("Transcription")).size(), 10);
    EXPECT_TRUE(QFileInfo::exists(firstHome.config() + QStringLiteral("/autostart/com.quelvox.app.desktop")));
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(firstHome.config() + QStringLiteral("/com.quelvox.app/defaults.json")); },
                        5000));

    // A second copy in the same session steps aside before it touches its own settings or data.
    Home secondHome;
    QProcess second;
    second.setProcessEnvironment(environmentFor(secondHome, runtime.path()));
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(QUELVOX_EXECUTABLE), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(secondHome.data()));
    EXPECT_FALSE(QFileInfo::exists(secondHome.config()));
    EXPECT_TRUE(waitFor(
        [&] {
            first.waitForReadyRead(20);
            return first.peek(1 << 20).contains("another copy asked for the main window");
        },
        5000));

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}
