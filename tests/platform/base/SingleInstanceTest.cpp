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

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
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
    // Not reaped yet by us: the ended child stays a zombie, which must count as gone.
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(SingleInstance::waitForProcessExit(pid, 3000));
    EXPECT_LT(timer.elapsed(), 2500);
    sleeper.waitForFinished();
    EXPECT_TRUE(SingleInstance::waitForProcessExit(999999999, 10));
}
