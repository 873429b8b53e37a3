#include "support/FakePortalBackend.h"

#include "support/FakeImplSession.h"
#include "support/FakeRemoteDesktopAdaptor.h"
#include "support/FakeSettingsAdaptor.h"
#include "support/FakeShortcutsAdaptor.h"

#include <QDateTime>

FakePortalBackend::FakePortalBackend(const QString& address)
    : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("fake-portal-backend"))) {
    PortalShortcut::registerTypes();
    auto* object = new QObject(this);
    m_shortcuts = new FakeShortcutsAdaptor(this, object);
    m_remoteDesktop = new FakeRemoteDesktopAdaptor(this, object);
    m_settings = new FakeSettingsAdaptor(this, object);
    m_serving = m_bus.isConnected() && m_bus.registerObject(kPath, object) && m_bus.registerService(kBusName);
}

FakePortalBackend::~FakePortalBackend() {
    for (const auto& [path, session] : m_sessions) {
        m_bus.unregisterObject(path);
    }
    m_bus.unregisterService(kBusName);
    m_bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal-backend"));
}

quint64 FakePortalBackend::timestamp(qint64 offsetMs) {
    return static_cast<quint64>(QDateTime::currentMSecsSinceEpoch() + offsetMs) * 1000U;
}

void FakePortalBackend::activate(const QString& id, quint64 timestamp) {
    Q_EMIT m_shortcuts->Activated(QDBusObjectPath(lastSession), id, timestamp, {});
}

void FakePortalBackend::deactivate(const QString& id, quint64 timestamp) {
    Q_EMIT m_shortcuts->Deactivated(QDBusObjectPath(lastSession), id, timestamp, {});
}

void FakePortalBackend::changeShortcuts(const QList<PortalShortcut>& shortcuts) {
    Q_EMIT m_shortcuts->ShortcutsChanged(QDBusObjectPath(lastSession), shortcuts);
}

QList<PortalShortcut> FakePortalBackend::bind(const QDBusObjectPath& session, const QList<PortalShortcut>& shortcuts) {
    lastSession = session.path();
    lastBound = shortcuts;
    QList<PortalShortcut> bound;
    for (const PortalShortcut& shortcut : shortcuts) {
        if (refused.contains(shortcut.id)) {
            continue;
        }
        const QString trigger =
            triggers.value(shortcut.id, shortcut.properties.value(QStringLiteral("preferred_trigger")).toString());
        bound.append({shortcut.id,
                      {{QStringLiteral("description"), shortcut.properties.value(QStringLiteral("description"))},
                       {QStringLiteral("trigger_description"), trigger}}});
    }
    listed = bound;
    return bound;
}

void FakePortalBackend::openRemoteSession(const QDBusObjectPath& session) {
    ++remoteSessionsCreated;
    m_remoteSession = session.path();
    auto* object = new QObject(this);
    m_sessions[m_remoteSession] = new FakeImplSession(object);
    m_bus.registerObject(m_remoteSession, object);
}

bool FakePortalBackend::remoteSessionClosedByProgram() const {
    const auto session = m_sessions.find(m_remoteSession);
    return session != m_sessions.end() && session->second->closedByProgram;
}

void FakePortalBackend::closeRemoteSession() {
    if (const auto session = m_sessions.find(m_remoteSession); session != m_sessions.end()) {
        Q_EMIT session->second->Closed();
    }
}

void FakePortalBackend::changeColorScheme(uint scheme) {
    colorScheme = scheme;
    Q_EMIT m_settings->SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                      QDBusVariant(QVariant::fromValue(scheme)));
}
