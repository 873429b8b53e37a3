// Quelvox started as users start it: a real process with its own settings, data and runtime folders.
#include "support/ProcessWaits.h"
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

#include <sys/stat.h>
#include <unistd.h>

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
    EXPECT_EQ(SqliteProbe(store).columnNames(QStringLiteral("Transcription")).size(), 10);
    EXPECT_TRUE(QFileInfo::exists(firstHome.config() + QStringLiteral("/autostart/com.quelvox.app.desktop")));
    EXPECT_TRUE(waitFor(
        [&] { return QFileInfo::exists(firstHome.config() + QStringLiteral("/com.quelvox.app/defaults.json")); },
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
    // Quitting closed the store: its journal is folded into the file and gone with the last connection.
    EXPECT_FALSE(QFileInfo::exists(store + QStringLiteral("-wal"))) << first.readAll().toStdString();
    EXPECT_EQ(SqliteProbe(store).columnNames(QStringLiteral("Transcription")).size(), 10);
}

// Without a runtime folder of the session, and with the folder of its own in the temporary folder taken
// by another user, Quelvox neither listens nor asks anywhere else: it tells the user what blocks the
// start, and touches nothing of theirs.
TEST(QuelvoxAppProcess, AStartBlockedByAnotherUsersFolderSaysWhy) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "playing another user needs root";
    }
    QTemporaryDir temporary;
    const QString taken = temporary.filePath(QStringLiteral("quelvox-%1").arg(::geteuid()));
    ASSERT_TRUE(QDir().mkdir(taken));
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
    Home home;
    QProcessEnvironment env = environmentFor(home, QString());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), temporary.path());
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(QUELVOX_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted(5000));
    QByteArray said;
    EXPECT_TRUE(waitFor(
        [&] {
            app.waitForReadyRead(20);
            said += app.readAll();
            return said.contains("Unable to start:");
        },
        15000))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QFile::encodeName(taken) + " belongs to another user")) << said.toStdString();
    killAndWait(app);
    EXPECT_FALSE(QFileInfo::exists(home.data()));
    EXPECT_FALSE(QFileInfo::exists(home.config()));
    EXPECT_TRUE(QDir(taken).isEmpty());
}

// What users and other programs leave in Quelvox's folders does not stop it: pipes named like a
// recording and like a model are skipped (each would have blocked the start for ever), and a store cut
// short is kept aside while the app starts with what could be read of it and says so.
TEST(QuelvoxAppProcess, PipesInItsFoldersAndADamagedStoreDoNotStopTheStart) {
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Home home;
    const QString folder = home.data() + QStringLiteral("/com.quelvox.app");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Recordings")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/WhisperModels")));
    ASSERT_TRUE(QDir().mkpath(home.config() + QStringLiteral("/com.quelvox.app")));
    {
        QFile settings(home.config() + QStringLiteral("/com.quelvox.app/defaults.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"SelectedTranscriptionModel": "ggml-tiny", "hasCompletedOnboarding": true,
                           "KeepMicReady": false, "isSoundEnabled": false})");
    }
    for (const QString& pipe : {folder + QStringLiteral("/Recordings/6C1A2B3D-0000-4000-8000-000000000001.wav"),
                                folder + QStringLiteral("/WhisperModels/ggml-tiny.bin")}) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    }
    const QString store = folder + QStringLiteral("/default.store");
    {
        SqliteProbe probe(store);
        ASSERT_TRUE(probe.execute(QStringLiteral(
            "CREATE TABLE filler (x TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < 400) INSERT INTO filler SELECT printf('%0500d', i) FROM n;")));
    }
    QFile cut(store);
    ASSERT_TRUE(cut.resize(cut.size() / 2));

    QProcess quelvox;
    quelvox.setProcessEnvironment(environmentFor(home, runtime.path()));
    quelvox.setProcessChannelMode(QProcess::MergedChannels);
    quelvox.start(QStringLiteral(QUELVOX_EXECUTABLE), {});
    ASSERT_TRUE(quelvox.waitForStarted(5000));
    QByteArray output;
    const auto logged = [&](const char* text) {
        return waitFor(
            [&] {
                quelvox.waitForReadyRead(20);
                output += quelvox.readAll();
                return output.contains(text);
            },
            30000);
    };
    EXPECT_TRUE(logged("Skipped ggml-tiny.bin in the models folder - not a regular file")) << output.toStdString();
    EXPECT_TRUE(logged("Skipped 6C1A2B3D-0000-4000-8000-000000000001.wav in Recordings - not a regular file"))
        << output.toStdString();
    EXPECT_TRUE(logged("History notice: Your history file was damaged")) << output.toStdString();
    EXPECT_TRUE(logged("Showing the history notice over the main window")) << output.toStdString();
    const QStringList kept = QDir(folder).entryList({QStringLiteral("default.store.damaged-*")}, QDir::Files);
    EXPECT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();

    // It still answers the user: a quit ends it.
    ::kill(static_cast<pid_t>(quelvox.processId()), SIGTERM);
    ASSERT_TRUE(quelvox.waitForFinished(10000)) << output.toStdString();
    EXPECT_EQ(quelvox.exitCode(), 0);
}

// A settings file that cannot be read is kept aside and told before anything else: no window and no
// first-run download come up while the notice waits for its answer, and a quit still ends Quelvox.
TEST(QuelvoxAppProcess, AnUnreadableSettingsFileIsToldBeforeTheWizardStarts) {
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Home home;
    const QString settingsFolder = home.config() + QStringLiteral("/com.quelvox.app");
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    {
        QFile settings(settingsFolder + QStringLiteral("/defaults.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"hasCompletedOnboarding": true, "SelectedTranscriptionMo)");
    }

    QProcess quelvox;
    quelvox.setProcessEnvironment(environmentFor(home, runtime.path()));
    quelvox.setProcessChannelMode(QProcess::MergedChannels);
    quelvox.start(QStringLiteral(QUELVOX_EXECUTABLE), {});
    ASSERT_TRUE(quelvox.waitForStarted(5000));
    QByteArray output;
    EXPECT_TRUE(waitFor(
        [&] {
            quelvox.waitForReadyRead(20);
            output += quelvox.readAll();
            return output.contains("Settings notice before the window:");
        },
        30000))
        << output.toStdString();
    const QStringList kept = QDir(settingsFolder).entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(output.contains(kept.front().toUtf8())) << output.toStdString();

    // Time enough for the window and the wizard's download to start, were they not waiting.
    waitFor(
        [&] {
            quelvox.waitForReadyRead(20);
            output += quelvox.readAll();
            return false;
        },
        3000);
    EXPECT_FALSE(output.contains("Main window style")) << output.toStdString();
    EXPECT_FALSE(output.contains("downloading the default model")) << output.toStdString();

    ::kill(static_cast<pid_t>(quelvox.processId()), SIGTERM);
    ASSERT_TRUE(quelvox.waitForFinished(10000)) << output.toStdString();
    EXPECT_EQ(quelvox.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quelvox.exitCode(), 0);
}
