#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class FakePortalBackend;

// The real xdg-desktop-portal on a private bus of its own, with the fake back-end as the desktop's
// ("XDG_CURRENT_DESKTOP=fake"): what a program sees of a desktop's portal, without a desktop. The bus
// activates nothing, so no other portal service starts behind the test's back.
class PortalSession {
public:
    PortalSession();
    ~PortalSession();
    PortalSession(const PortalSession&) = delete;
    PortalSession& operator=(const PortalSession&) = delete;

    // The portal answers on the bus; why not otherwise.
    bool isReady() const { return m_ready; }
    const QString& problem() const { return m_problem; }

    // A connection of its own for the code under test.
    QDBusConnection clientBus();
    FakePortalBackend& backend() { return *m_backend; }

    // Ends the portal, as a desktop restarting its portal does; true once it has left the bus.
    bool stopPortal();
    // Starts it again.
    bool startPortal();

private:
    bool waitForPortal(bool present);

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_portal;
    QString m_address;
    std::unique_ptr<FakePortalBackend> m_backend;
    QDBusConnection m_watch;
    bool m_ready = false;
    QString m_problem;
    int m_clients = 0;
};
