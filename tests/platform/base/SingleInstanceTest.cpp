#include "platform/base/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>

#include "support/ProcessWaits.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/WithoutFileOverride.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Runs `job` on a thread of its own while this thread's event loop lets the first copy answer.
template <typename Job>
auto onAnotherThread(Job job) {
    using Result = decltype(job());
    std::promise<Result> result;
    auto future = result.get_future();
    QThread* thread = QThread::create([&] { result.set_value(job()); });
    thread->start();
    while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    thread->wait();
    delete thread;
    return future.get();
}

// A second copy claims.
SingleInstance::Role claimFromAnotherThread(const QString& socketPath) {
    return onAnotherThread([&] {
        SingleInstance second(socketPath);
        return second.claim();
    });
}

// Another program hands the first copy a line.
SingleInstance::Delivery sendFromAnotherThread(const QByteArray& line, const QString& socketPath) {
    return onAnotherThread([&] { return SingleInstance::sendCommand(line, socketPath); });
}

void spinFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

constexpr uid_t kNobody = 65534;

// A program of another user (nobody) listening at `path`, answering "ok" to whatever comes, as a stranger
// who listens where Quelvox does would. It tells through a pipe when it listens and every byte it gets.
class ForeignListener {
public:
    explicit ForeignListener(const QString& path) {
        int report[2];
        if (::pipe(report) != 0) {
            return;
        }
        const QByteArray encoded = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(report[0]);
            // Only system calls from here on: the child of a threaded program.
            if (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0) {
                ::_exit(3);
            }
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
                ::listen(fd, 4) != 0) {
                ::_exit(4);
            }
            ::fchmod(fd, 0777);
            [[maybe_unused]] auto ready = ::write(report[1], "L", 1);
            while (true) {
                const int client = ::accept(fd, nullptr, nullptr);
                if (client < 0) {
                    continue;
                }
                pollfd waiting{client, POLLIN, 0};
                if (::poll(&waiting, 1, 500) > 0) {
                    char buffer[128];
                    const ssize_t got = ::read(client, buffer, sizeof(buffer));
                    if (got > 0) {
                        [[maybe_unused]] auto told = ::write(report[1], buffer, static_cast<std::size_t>(got));
                    }
                }
                [[maybe_unused]] auto answered = ::write(client, "ok\n", 3);
                ::close(client);
            }
        }
        ::close(report[1]);
        m_report = report[0];
        char ready = 0;
        m_listening = m_pid > 0 && ::read(m_report, &ready, 1) == 1 && ready == 'L';
    }
    ~ForeignListener() {
        stop();
        if (m_report >= 0) {
            ::close(m_report);
        }
    }
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;

    bool isListening() const { return m_listening; }
    // Ends it; its socket file stays, as a program that died leaves it.
    void stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    // Everything it was told so far.
    QByteArray received() {
        QByteArray bytes;
        pollfd waiting{m_report, POLLIN, 0};
        char buffer[256];
        while (::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0) {
            const ssize_t got = ::read(m_report, buffer, sizeof(buffer));
            if (got <= 0) {
                break;
            }
            bytes.append(buffer, got);
        }
        return bytes;
    }

private:
    pid_t m_pid = -1;
    int m_report = -1;
    bool m_listening = false;
};

// A folder another user may write into: 0777, or 1777 owned by that user (a sticky folder whose files
// only their owners may remove).
void openToOthers(const QString& folder, bool sticky) {
    ::chmod(QFile::encodeName(folder).constData(), sticky ? 01777 : 0777);
    if (sticky) {
        EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody), 0);
    }
}

}  // namespace

TEST(SingleInstance, SecondCopyStepsAsideAndTheFirstIsAskedToActivate) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    SingleInstance first(path);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);

    EXPECT_EQ(claimFromAnotherThread(path), SingleInstance::Role::secondary);
    spinFor(50);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(claimFromAnotherThread(path), SingleInstance::Role::secondary);
    spinFor(50);
    EXPECT_EQ(activations, 2);
}

TEST(SingleInstance, SocketLeftByADeadCopyDoesNotBlockTheNextStart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    {
        // A copy that died while listening leaves its socket file with nobody behind it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(fd, 1), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    SingleInstance next(path);
    EXPECT_EQ(next.claim(), SingleInstance::Role::primary);
}

TEST(SingleInstance, ASilentOrForeignClientIsNotTakenForAnActivation) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    SingleInstance first(path);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);

    struct Case {
        QByteArray request;
    };
    const Case cases[] = {{"activate"},  // no end of line: not the whole request
                          {"ACTIVATE\n"},
                          {"activate\nrm -rf /\n"},
                          {QByteArray(200, 'x')}};
    for (const auto& c : cases) {
        QLocalSocket client;
        client.connectToServer(path);
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write(c.request);
        client.flush();
        spinFor(100);
        EXPECT_EQ(client.bytesAvailable(), 0) << c.request.toStdString();
    }
    EXPECT_EQ(activations, 0);
}

TEST(SingleInstance, KnownCommandsReachTheHandlerAndOthersAreRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    SingleInstance first(path);
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QList<QByteArray> acted;
    first.setCommandHandler([&](const QByteArray& line) -> std::function<void()> {
        if (!line.startsWith("known")) {
            return {};
        }
        return [&acted, line] { acted << line; };
    });

    EXPECT_EQ(sendFromAnotherThread("known one", path), SingleInstance::Delivery::delivered);
    EXPECT_EQ(sendFromAnotherThread("unknown", path), SingleInstance::Delivery::refused);
    // Within the limit with its line feed, and one byte over it.
    const QByteArray longest = "known" + QByteArray(SingleInstance::kMaxRequestBytes - 6, 'x');
    EXPECT_EQ(sendFromAnotherThread(longest, path), SingleInstance::Delivery::delivered);
    EXPECT_EQ(sendFromAnotherThread(longest + 'x', path), SingleInstance::Delivery::refused);
    EXPECT_EQ(acted, (QList<QByteArray>{"known one", longest}));

    EXPECT_EQ(SingleInstance::sendCommand("known", dir.filePath(QStringLiteral("nobody-listens"))),
              SingleInstance::Delivery::notRunning);
}

TEST(SingleInstance, WaitsForAProcessUntilItIsGoneOrTheTimeRunsOut) {
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("0.3")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint64 pid = sleeper.processId();
    EXPECT_FALSE(SingleInstance::waitForProcessExit(pid, 50));
    // Not reaped yet by us: the ended child stays a zombie, which must count as gone (else the wait runs
    // to its end and says it is still there).
    EXPECT_TRUE(SingleInstance::waitForProcessExit(pid, 3000));
    expectFinished(sleeper);
    EXPECT_TRUE(SingleInstance::waitForProcessExit(999999999, 10));
}

// Another user listening where the running copy would is never believed: it is told nothing (neither
// our activation nor a command), a start clears its socket and listens in its place, and where the
// socket cannot be cleared the start is blocked with the reason instead of quitting as "already running".
TEST(SingleInstance, AnotherUsersListenerIsNeverBelieved) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "playing another user needs root";
    }
    struct Case {
        const char* name;
        bool sticky;        // the folder's files can be removed only by their owners
        bool stillRunning;  // the stranger still listens, or only its socket file is left
        SingleInstance::Role role;
    };
    const Case cases[] = {
        {"listening, in a folder we may clear", false, true, SingleInstance::Role::primary},
        {"a socket left behind, in a folder we may clear", false, false, SingleInstance::Role::primary},
        {"listening, in a sticky folder we may not clear", true, true, SingleInstance::Role::blocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        openToOthers(dir.path(), c.sticky);
        const QString path = dir.filePath(QStringLiteral("instance"));
        ForeignListener stranger(path);
        ASSERT_TRUE(stranger.isListening());
        if (!c.stillRunning) {
            stranger.stop();
        }

        EXPECT_EQ(sendFromAnotherThread("dictate press", path), SingleInstance::Delivery::untrusted);
        SingleInstance::Role role = SingleInstance::Role::secondary;
        QString reason;
        {
            const WithoutFileOverride asUser;
            SingleInstance copy(path);
            role = copy.claim();
            reason = copy.blockedReason();
            if (role == SingleInstance::Role::primary) {
                // Listening now itself: its own commands reach it.
                copy.setCommandHandler([](const QByteArray&) -> std::function<void()> { return [] {}; });
                EXPECT_EQ(sendFromAnotherThread("dictate press", path), SingleInstance::Delivery::delivered);
            }
        }
        EXPECT_EQ(role, c.role);
        if (c.role == SingleInstance::Role::blocked) {
            EXPECT_TRUE(reason.contains(path)) << reason.toStdString();
            EXPECT_TRUE(QFileInfo(path).exists());
        } else {
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        }
        if (c.stillRunning) {
            EXPECT_EQ(stranger.received(), QByteArray()) << "the stranger was told something";
        }
    }
}

// With no folder only this user can reach, no copy listens or asks anywhere else: the start is blocked
// and says which folder is in the way.
TEST(SingleInstance, WithoutAPrivateFolderTheStartIsBlockedWithTheReason) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "playing another user needs root";
    }
    QTemporaryDir temporary;
    const QString taken = temporary.filePath(QStringLiteral("quelvox-%1").arg(::geteuid()));
    ASSERT_TRUE(QDir().mkdir(taken));
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), kNobody, kNobody), 0);
    const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
    const ScopedEnvironmentVariable temporaryRoot("TMPDIR", QFile::encodeName(temporary.path()));

    EXPECT_TRUE(SingleInstance::defaultSocketPath().isEmpty());
    SingleInstance copy;
    EXPECT_EQ(copy.claim(), SingleInstance::Role::blocked);
    EXPECT_TRUE(copy.blockedReason().contains(taken)) << copy.blockedReason().toStdString();
    EXPECT_TRUE(copy.blockedReason().contains(QStringLiteral("belongs to another user")));
    EXPECT_TRUE(QDir(taken).isEmpty());
}
