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

// A second copy claims from its own thread while this thread's event loop lets the first one answer.
SingleInstance::Role claimFromAnotherThread(const QString& socketPath) {
    std::promise<SingleInstance::Role> result;
    auto future = result.get_future();
    QThread* thread = QThread::create([&] {
        SingleInstance second(socketPath);
        result.set_value(second.claim());
    });
    thread->start();
    while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    thread->wait();
    delete thread;
    return future.get();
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
