#include "support/FakeShortcutsAdaptor.h"

#include "support/FakePortalBackend.h"

FakeShortcutsAdaptor::FakeShortcutsAdaptor(FakePortalBackend* backend, QObject* object)
    : QDBusAbstractAdaptor(object), m_backend(backend) {}

uint FakeShortcutsAdaptor::CreateSession(const QDBusObjectPath&, const QDBusObjectPath& session, const QString&,
                                         const QVariantMap& options, QVariantMap& results) {
    ++m_backend->sessionsCreated;
    m_backend->lastSession = session.path();
    m_backend->createdWith = PortalShortcut::listFrom(options.value(QStringLiteral("shortcuts")));
    m_backend->listed.clear();
    if (m_backend->bindsOnlyAtCreation) {
        m_backend->bind(session, m_backend->createdWith);
    }
    results.insert(QStringLiteral("session_id"), session.path());
    return 0;
}

uint FakeShortcutsAdaptor::BindShortcuts(const QDBusObjectPath&, const QDBusObjectPath& session,
                                         const QList<PortalShortcut>& shortcuts, const QString&, const QVariantMap&,
                                         QVariantMap& results) {
    if (m_backend->bindsOnlyAtCreation) {
        m_backend->lastBound = shortcuts;
        results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(QList<PortalShortcut>{}));
        return 0;
    }
    const QList<PortalShortcut> bound = m_backend->bind(session, shortcuts);
    if (m_backend->bindResponse != 0) {
        return m_backend->bindResponse;
    }
    results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(bound));
    return 0;
}

uint FakeShortcutsAdaptor::ListShortcuts(const QDBusObjectPath&, const QDBusObjectPath&, QVariantMap& results) {
    results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(m_backend->listed));
    return 0;
}
