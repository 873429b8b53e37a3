#pragma once

#include "support/ProcessWaits.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program of the desktop (a window manager, a panel's tray) on an X display of the test's own, ended
// with the test.
class DisplayProgram {
public:
    DisplayProgram(const QByteArray& display, const QString& program, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, arguments);
    }
    ~DisplayProgram() { stopOrKill(m_process); }
    DisplayProgram(const DisplayProgram&) = delete;
    DisplayProgram& operator=(const DisplayProgram&) = delete;

    bool started() { return m_process.waitForStarted(5000); }

private:
    QProcess m_process;
};
