/*
 * Starts Xvfb, learns the display number it chose from a file, and optionally runs openbox on that
 * display. m_display is set last, so isRunning() stays false when any requested step fails.
 */
#include "support/PrivateXServer.h"

#include "platform/desktop/x11/X11ActiveWindow.h"
#include "support/Eventually.h"
#include "support/ProcessWaits.h"

#include <QFile>
#include <QProcessEnvironment>

PrivateXServer::PrivateXServer(bool withWindowManager) {
    // The shell opens this file as descriptor 3 ("xvfb" fills $0, the path $1), and exec makes
    // Xvfb the very process m_server stops.
    const QString displayFile = m_folder.filePath(QStringLiteral("display"));
    // Xvfb picks a free display and writes its number to the descriptor once it accepts connections.
    m_server.start(
        QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>\"$1\""),
         QStringLiteral("xvfb"), displayFile});
    QByteArray number;
    // The file may be missing or still empty at first, so both count as not yet.
    if (!eventually([&] {
            QFile file(displayFile);
            if (file.open(QIODevice::ReadOnly)) {
                number = file.readAll().trimmed();
            }
            return !number.isEmpty();
        })) {
        return;
    }
    // A file holding "99" and a newline gives ":99".
    const QByteArray display = ':' + number;
    if (withWindowManager) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // A started openbox process may not be managing windows yet, so the display itself is
        // asked.
        X11ActiveWindow probe(display.constData());
        if (!eventually([&] { return probe.hasActiveWindowSupport(); })) {
            return;
        }
    }
    m_display = display;
}

PrivateXServer::~PrivateXServer() {
    // The window manager is a client of the server, so it ends first; one never started is
    // skipped.
    for (QProcess* process : {&m_windowManager, &m_server}) {
        stopOrKill(*process);
    }
}
