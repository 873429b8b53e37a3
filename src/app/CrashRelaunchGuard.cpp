#include "app/CrashRelaunchGuard.h"

#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/PrivateRuntimeFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

QUELVOX_LOGGING_CATEGORY(lcCrashRelaunch, "CrashRelaunch")

namespace {

constexpr useconds_t kRelaunchSettleMicroseconds = 500'000;  // lets the new copy start before we vanish
constexpr int kCrashExitStatus = 1;

// Prepared by install() and only read by the handler, which may not allocate.
const char* g_sentinelPath = nullptr;
char** g_argv = nullptr;
char** g_envp = nullptr;

char* duplicate(const QByteArray& bytes) {
    char* copy = new char[static_cast<std::size_t>(bytes.size()) + 1];
    std::memcpy(copy, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    copy[bytes.size()] = '\0';
    return copy;
}

// Only async-signal-safe calls from here on.
void relaunchHandler(int signalNumber) {
    ::signal(signalNumber, SIG_DFL);
    if (g_argv) {
        if (g_sentinelPath) {
            const int fd = ::open(g_sentinelPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0) {
                const unsigned char crashed = 1;
                [[maybe_unused]] const auto written = ::write(fd, &crashed, 1);
                ::close(fd);
            }
        }
        pid_t child = 0;
        ::posix_spawn(&child, g_argv[0], nullptr, nullptr, g_argv, g_envp);
        ::usleep(kRelaunchSettleMicroseconds);
    }
    ::_exit(kCrashExitStatus);
}

// The sentinel's age in seconds, or nothing when it is absent or unreadable.
std::optional<double> sentinelAge(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        return std::nullopt;
    }
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000, Qt::UTC);
    return static_cast<double>(modified.msecsTo(Clock::system().wallNow())) / 1000.0;
}

}  // namespace

QString CrashRelaunchGuard::sentinelPath() {
    const PrivateRuntimeFolder::Location folder = PrivateRuntimeFolder::locate();
    if (!folder.isUsable()) {
        return {};
    }
    return QFile::decodeName(QByteArray::fromStdString(folder.path)) + QLatin1Char('/') + QLatin1String(kSentinelName);
}

void CrashRelaunchGuard::install() {
    const QString sentinel = sentinelPath();
    if (sentinel.isEmpty()) {
        // Another user could plant or read a sentinel anywhere else, and a relaunch without one could loop.
        qCCritical(lcCrashRelaunch) << "CrashRelaunchGuard: no private folder for the sentinel; not installed";
        return;
    }
    install(sentinel, QCoreApplication::applicationFilePath());
}

void CrashRelaunchGuard::install(const QString& sentinel, const QString& relaunchProgram) {
    const QByteArray sentinelBytes = QFile::encodeName(sentinel);
    if (const auto age = sentinelAge(sentinelBytes); age && *age < kCrashLoopWindowSeconds) {
        qCCritical(lcCrashRelaunch,
                   "CrashRelaunchGuard: recent crash detected (%.1fs ago), skipping auto-restart "
                   "to break loop",
                   sentinelAge(sentinelBytes).value_or(0.0));
        ::unlink(sentinelBytes.constData());
        return;
    }
    if (relaunchProgram.isEmpty() || !QFileInfo(relaunchProgram).isExecutable()) {
        qCCritical(lcCrashRelaunch) << "CrashRelaunchGuard: failed to capture app path";
        return;
    }

    // Allocated once and kept for the life of the process: the handler may run at any moment.
    g_sentinelPath = duplicate(sentinelBytes);
    g_argv = new char* [2] { duplicate(QFile::encodeName(relaunchProgram)), nullptr };
    std::size_t count = 0;
    while (environ && environ[count]) {
        ++count;
    }
    g_envp = new char*[count + 2];
    std::size_t kept = 0;
    const QByteArray markerPrefix = QByteArray(kRelaunchedAfterVariable) + '=';
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strncmp(environ[i], markerPrefix.constData(), static_cast<std::size_t>(markerPrefix.size())) != 0) {
            g_envp[kept++] = duplicate(QByteArray(environ[i]));
        }
    }
    g_envp[kept++] = duplicate(markerPrefix + QByteArray::number(static_cast<qint64>(::getpid())));
    g_envp[kept] = nullptr;

    qCInfo(lcCrashRelaunch) << "CrashRelaunchGuard installed";
    for (const int signalNumber : {SIGTRAP, SIGABRT, SIGSEGV}) {
        ::signal(signalNumber, relaunchHandler);
    }
}
