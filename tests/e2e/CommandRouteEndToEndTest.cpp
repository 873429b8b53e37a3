// The recording key as a desktop's own key binding drives it: "quelvox --dictate press|release|toggle"
// handed over the real single-instance socket to the real Quelvox process, while speech goes into the
// microphone at the pace of speaking.
#include "HeldKeyDictation.h"
#include "support/QtPrinters.h"
#include "support/WordErrorRate.h"

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");

class CommandRouteEndToEndTest : public HeldKeyDictationTest {
protected:
    CommandRouteEndToEndTest() : HeldKeyDictationTest(kSentence) {}

    void dictate(const char* action) {
        const auto result = QuelvoxProcess::command(home, {QStringLiteral("--dictate"), QString::fromLatin1(action)});
        EXPECT_EQ(result.exitCode, 0) << action << ": " << result.errors.toStdString();
    }

    void expectTheSentenceStored(QuelvoxProcess& quelvox) {
        const auto entry = HeldKeyDictation::awaitEntry(quelvox, QuelvoxProcess::storeOf(home));
        ASSERT_EQ(entry.entries, 1U) << quelvox.output().toStdString();
        ASSERT_EQ(entry.status, QStringLiteral("complete")) << quelvox.output().toStdString();
        EXPECT_LT(WordErrorRate::of(kSentence, entry.text), 0.15) << entry.text.toStdString();
    }
};

TEST_F(CommandRouteEndToEndTest, PressWhileSpeakingThenReleaseStoresWhatWasSaid) {
    QuelvoxProcess quelvox(home);
    ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(
        quelvox, *microphone, spoken, [&] { dictate("press"); }, [&] { dictate("release"); }));
    expectTheSentenceStored(quelvox);
}

TEST_F(CommandRouteEndToEndTest, ToggleStartsAndToggleAgainStopsAndGarbageOnTheSocketChangesNothing) {
    QuelvoxProcess quelvox(home);
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();

    // Strangers on the socket: an unknown line and an endless one.
    for (const QByteArray& garbage : {QByteArray("dictate now\n"), QByteArray(200, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(home.filePath(QStringLiteral("runtime/com.quelvox.app.instance")));
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(garbage);
        socket.flush();
        EXPECT_TRUE(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(3000))
            << "a stranger is cut off";
        EXPECT_FALSE(socket.readAll().contains("ok"));
    }
    ASSERT_TRUE(quelvox.logged(QStringLiteral("refused an unknown request")));

    ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(
        quelvox, *microphone, spoken, [&] { dictate("toggle"); }, [&] { dictate("toggle"); }));
    expectTheSentenceStored(quelvox);
}

TEST_F(CommandRouteEndToEndTest, WithoutARunningCopyTheCommandSaysSoAndFails) {
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const auto result = QuelvoxProcess::command(home, {QStringLiteral("--dictate"), QStringLiteral("press")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.errors.trimmed(), QStringLiteral("Quelvox is not running"));

    const auto unclear = QuelvoxProcess::command(home, {QStringLiteral("--dictate"), QStringLiteral("hold")});
    EXPECT_EQ(unclear.exitCode, 2);
    EXPECT_TRUE(unclear.errors.contains(QStringLiteral("press, release, toggle or cancel")));
}

// Connects to `socketPath` as user nobody and sends a command: 0 when the copy answered "ok", 1 when it
// closed the connection without answering, 2 when it could not be reached at all.
int commandAsAnotherUser(const QString& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const pid_t child = ::fork();
    if (child == 0) {
        // Nothing but system calls from here on: the parent's other threads do not exist in the child.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(3);
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::_exit(2);
        }
        // Quelvox may close a refused connection before the line is written: that is a refusal too, and
        // must not end the child by SIGPIPE.
        const char line[] = "dictate press\n";
        if (::send(fd, line, sizeof(line) - 1, MSG_NOSIGNAL) < 0) {
            ::_exit(1);
        }
        char answer[8] = {};
        const ssize_t got = ::read(fd, answer, sizeof(answer));
        ::_exit(got >= 2 && answer[0] == 'o' && answer[1] == 'k' ? 0 : 1);
    }
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    return ended == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CommandRouteEndToEndTest, AnotherUsersCommandIsRefused) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    QuelvoxProcess quelvox(home);
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();
    // Let the other user reach the socket at all: the socket's own check must hold.
    const QString socket = home.filePath(QStringLiteral("runtime/com.quelvox.app.instance"));
    for (const QString& path : {home.path(), home.filePath(QStringLiteral("runtime")), socket}) {
        ::chmod(QFile::encodeName(path).constData(), 0777);
    }
    EXPECT_EQ(commandAsAnotherUser(socket), 1);
    EXPECT_TRUE(quelvox.logged(QStringLiteral("refused a connection from another user")));
    quelvox.pump(300ms);
    EXPECT_FALSE(quelvox.output().contains("Device info"));  // no recording started
}

}  // namespace
