// A stand-in for the application in the crash tests: installs the guard on a given sentinel, then
// crashes or exits as told. Started again by the guard, it only reports that it was relaunched.
#include "app/CrashRelaunchGuard.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdlib>

int main(int argc, char* argv[]) {
    const QByteArray relaunchedAfter = qgetenv(CrashRelaunchGuard::kRelaunchedAfterVariable);
    if (!relaunchedAfter.isEmpty()) {
        QFile marker(qEnvironmentVariable("PROBE_MARKER"));
        if (marker.open(QIODevice::WriteOnly)) {
            marker.write(relaunchedAfter);
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    CrashRelaunchGuard::install(qEnvironmentVariable("PROBE_SENTINEL"), QCoreApplication::applicationFilePath());
    const QString action = qEnvironmentVariable("PROBE_ACTION");
    if (action == QLatin1String("abort")) {
        std::abort();
    } else if (action == QLatin1String("segv")) {
        std::raise(SIGSEGV);
    } else if (action == QLatin1String("bus")) {
        std::raise(SIGBUS);
    }
    return 0;
}
