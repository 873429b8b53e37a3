#include "platform/Logging.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication::setApplicationName(QStringLiteral("Quelvox"));
    QApplication::setOrganizationDomain(QStringLiteral("quelvox.com"));
    QApplication::setDesktopFileName(QStringLiteral("com.quelvox.app"));
    QApplication app(argc, argv);
    Logging::install();

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [] { QApplication::quit(); });

    return QApplication::exec();
}
