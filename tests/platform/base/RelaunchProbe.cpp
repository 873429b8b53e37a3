// A stand-in for the application in the relaunch tests. The first copy claims the single instance and
// relaunches itself; the copy it starts waits, as the app does, for the first to be gone, claims the single
// instance in its turn, writes down how that went and stays until the test stops it.
#include "platform/base/AppRelauncher.h"
#include "platform/base/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace {

constexpr int kPreviousCopyWaitMs = 5000;
constexpr int kLifetimeMs = 30000;

void report(const QString& path, const QByteArray& line) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line + '\n');
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString reportPath = qEnvironmentVariable("PROBE_REPORT");
    SingleInstance instance(qEnvironmentVariable("PROBE_SOCKET"));
    const QByteArray previous = qgetenv(AppRelauncher::kRelaunchedAfterVariable);
    if (!previous.isEmpty()) {
        qunsetenv(AppRelauncher::kRelaunchedAfterVariable);
        const bool gone = SingleInstance::waitForProcessExit(previous.toLongLong(), kPreviousCopyWaitMs);
        const bool primary = instance.claim() == SingleInstance::Role::primary;
        report(reportPath, QByteArray("second ") + QByteArray::number(QCoreApplication::applicationPid()) +
                               (gone ? " after-first-exited" : " first-still-running") +
                               (primary ? " primary" : " secondary"));
        if (!primary) {
            return 0;
        }
        QTimer::singleShot(kLifetimeMs, &app, &QCoreApplication::quit);
        return QCoreApplication::exec();
    }
    if (instance.claim() != SingleInstance::Role::primary) {
        report(reportPath, "first secondary");
        return 2;
    }
    AppRelauncher relauncher(qEnvironmentVariable("PROBE_PROGRAM"));
    QTimer::singleShot(0, &app, [&] {
        if (const auto relaunched = relauncher.relaunch(); !relaunched) {
            report(reportPath, "first failed " + relaunched.error().description.toUtf8());
            QCoreApplication::exit(3);
        }
    });
    const int status = QCoreApplication::exec();
    report(reportPath, "first quit " + QByteArray::number(status));
    return status;
}
