/*
 * Runs a private message bus, a fake back-end on it and the real portal program, started in that
 * order because each needs the one before. The constructor stops at the first step that fails,
 * leaving the reason in m_problem and m_ready false. Stopping and starting the portal later reuses
 * the same bus and back-end, and both are judged through m_watch by whether the portal's name is
 * registered.
 */
#include "support/PortalSession.h"

#include "support/Eventually.h"
#include "support/FakePortalBackend.h"
#include "support/ProcessWaits.h"
#include "support/SessionBusConfig.h"
#include "support/WholeFile.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcessEnvironment>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kWatchConnection = QStringLiteral("portal-session-watch");

}  // namespace

// QDBusConnection has no default constructor, so m_watch begins as a placeholder and is replaced
// once the daemon has printed its address.
PortalSession::PortalSession() : m_watch(QDBusConnection(QString())) {
    const QString socket = m_dir.filePath(QStringLiteral("bus"));
    const QString portals = m_dir.filePath(QStringLiteral("portals"));
    // The portal matches UseIn=fake against the XDG_CURRENT_DESKTOP=fake that startPortal() sets,
    // so the two must change together.
    if (!writeSessionBusConfig(m_dir.filePath(QStringLiteral("bus.conf")), socket) || !QDir().mkpath(portals) ||
        !writeWholeFile(portals + QStringLiteral("/fake.portal"),
                   "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.fake\n"
                   "Interfaces=org.freedesktop.impl.portal.GlobalShortcuts;"
                   "org.freedesktop.impl.portal.RemoteDesktop;org.freedesktop.impl.portal.Settings\nUseIn=fake\n")) {
        m_problem = QStringLiteral("cannot write the session's files");
        return;
    }
    m_bus.start(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + m_dir.filePath(QStringLiteral("bus.conf")),
         QStringLiteral("--print-address=1")});
    // The address is printed on standard output, so the first readable data also shows that the
    // daemon has got that far.
    if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000)) {
        m_problem = QStringLiteral("dbus-daemon did not start");
        return;
    }
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    m_watch = QDBusConnection::connectToBus(m_address, kWatchConnection);
    m_backend = std::make_unique<FakePortalBackend>(m_address);
    // The back-end has to be serving before the portal starts, as this bus would not start it on
    // demand.
    if (!m_watch.isConnected() || !m_backend->isServing()) {
        m_problem = QStringLiteral("the fake back-end could not serve on the bus");
        return;
    }
    m_ready = startPortal();
}

PortalSession::~PortalSession() {
    // The portal goes before the bus it is connected to.
    for (QProcess* process : {&m_portal, &m_bus}) {
        stopOrKill(*process);
    }
    m_backend.reset();
    // Mirrors the numbering of clientBus(): after two calls, m_clients is 2 and the names ending
    // in 1 and 2 are released.
    for (int i = 1; i <= m_clients; ++i) {
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-session-client-%1").arg(i));
    }
    QDBusConnection::disconnectFromBus(kWatchConnection);
}

QDBusConnection PortalSession::clientBus() {
    // Qt hands back the existing connection for a name already in use, so each call needs a new
    // number; the first is 1.
    return QDBusConnection::connectToBus(m_address, QStringLiteral("portal-session-client-%1").arg(++m_clients));
}

bool PortalSession::waitForPortal(bool present) {
    return eventually([&] { return m_watch.interface()->isServiceRegistered(kPortalService).value() == present; });
}

bool PortalSession::startPortal() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), m_dir.filePath(QStringLiteral("portals")));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("fake"));
    m_portal.setProcessEnvironment(environment);
    // Its complaints about the services a real desktop has (RealtimeKit, PipeWire) stay in its log.
    m_portal.setStandardOutputFile(QProcess::nullDevice());
    // Appending keeps the log of the earlier run when a test restarts the portal.
    m_portal.setStandardErrorFile(m_dir.filePath(QStringLiteral("portal.log")), QIODevice::Append);
    m_portal.start(QStringLiteral("/usr/libexec/xdg-desktop-portal"), {});
    if (!m_portal.waitForStarted()) {
        m_problem = QStringLiteral("xdg-desktop-portal did not start (is it installed?)");
        return false;
    }
    if (!waitForPortal(true)) {
        m_problem = QStringLiteral("xdg-desktop-portal did not come onto the bus");
        return false;
    }
    return true;
}

bool PortalSession::stopPortal() {
    m_portal.terminate();
    // The process ending is not enough: a following startPortal() could take the old registration
    // for the new one.
    return expectFinished(m_portal, 5000) && waitForPortal(false);
}
