#include "platform/base/AppRelauncher.h"

#include "platform/base/Logging.h"
#include "platform/base/QuelvoxProgram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

QUELVOX_LOGGING_CATEGORY(lcAppRelauncher, "AppRelauncher")

AppRelauncher::AppRelauncher(QString program, std::function<void()> quit)
    : m_program(std::move(program)), m_quit(std::move(quit)) {}

AppRelauncher& AppRelauncher::shared() {
    static AppRelauncher relauncher;
    return relauncher;
}

QString AppRelauncher::program() const {
    return m_program.isEmpty() ? QuelvoxProgram::path() : m_program;
}

Result<void, AppRelauncher::Error> AppRelauncher::startSuccessor(const QString& path) {
    QProcess process;
    // The program itself, not a shell command: a path with spaces or quotes starts exactly that file.
    process.setProgram(path);
    process.setArguments({});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRelaunchedAfterVariable),
                       QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    QString reason;
    if (path.isEmpty()) {
        reason = QStringLiteral("no program to start");
    } else if (!QFileInfo(path).isExecutable()) {
        reason = QStringLiteral("%1 is not an executable file").arg(path);
    } else if (!process.startDetached(&pid)) {
        reason = process.errorString();
    }
    if (!reason.isEmpty()) {
        qCWarning(lcAppRelauncher) << "could not start a new copy:" << reason;
        return Error{reason};
    }
    qCInfo(lcAppRelauncher) << "started a new copy, process" << pid;
    return {};
}

Result<void, AppRelauncher::Error> AppRelauncher::relaunch() {
    if (auto started = startSuccessor(program()); !started) {
        return started;
    }
    qCInfo(lcAppRelauncher) << "quitting this copy";
    if (m_quit) {
        m_quit();
    } else {
        QCoreApplication::quit();
    }
    return {};
}
