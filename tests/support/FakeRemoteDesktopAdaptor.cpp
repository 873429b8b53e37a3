#include "support/FakeRemoteDesktopAdaptor.h"

#include "support/FakePortalBackend.h"

FakeRemoteDesktopAdaptor::FakeRemoteDesktopAdaptor(FakePortalBackend* backend, QObject* object)
    : QDBusAbstractAdaptor(object), m_backend(backend) {}

uint FakeRemoteDesktopAdaptor::availableDeviceTypes() const {
    return 1U | 2U;  // keyboard and pointer
}

uint FakeRemoteDesktopAdaptor::version() const {
    return m_backend->remoteDesktopVersion;
}

uint FakeRemoteDesktopAdaptor::CreateSession(const QDBusObjectPath&, const QDBusObjectPath& session, const QString&,
                                             const QVariantMap&, QVariantMap& results) {
    m_backend->openRemoteSession(session);
    results.insert(QStringLiteral("session_id"), session.path());
    return 0;
}

uint FakeRemoteDesktopAdaptor::SelectDevices(const QDBusObjectPath&, const QDBusObjectPath&, const QString&,
                                             const QVariantMap& options, QVariantMap&) {
    m_backend->deviceSelections.append(options);
    return 0;
}

uint FakeRemoteDesktopAdaptor::Start(const QDBusObjectPath&, const QDBusObjectPath&, const QString&, const QString&,
                                     const QVariantMap&, QVariantMap& results) {
    if (m_backend->startResponse != 0) {
        return m_backend->startResponse;
    }
    results.insert(QStringLiteral("devices"), m_backend->grantedDevices);
    if (!m_backend->restoreTokenToGive.isEmpty()) {
        results.insert(QStringLiteral("restore_token"), m_backend->restoreTokenToGive);
    }
    return 0;
}

void FakeRemoteDesktopAdaptor::NotifyKeyboardKeysym(const QDBusObjectPath&, const QVariantMap&, int keysym,
                                                    uint state) {
    m_backend->keys.append({static_cast<quint32>(keysym), state != 0});
    if (m_backend->keys.size() == m_backend->closeAfterKeys) {
        m_backend->closeRemoteSession();
    }
}

void FakeRemoteDesktopAdaptor::NotifyKeyboardKeycode(const QDBusObjectPath&, const QVariantMap&, int, uint) {
    ++m_backend->keycodes;
}
