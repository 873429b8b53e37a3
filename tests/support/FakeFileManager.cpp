/*
 * Serves ShowItems on a named session bus connection, recording each list of URIs or, when set to
 * refuse, answering with an error.
 */
#include "support/FakeFileManager.h"

namespace {

const QString kConnection = QStringLiteral("fake-file-manager");
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");

}  // namespace

FakeFileManager::FakeFileManager(bool refuses)
    : m_refuses(refuses), m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection)) {
    // The object goes up before the name, so a caller that sees the name finds the object there.
    m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots);
    m_registered = m_bus.registerService(kService);
}

FakeFileManager::~FakeFileManager() {
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(kConnection);
}

void FakeFileManager::ShowItems(const QStringList& uris, const QString& startupId) {
    Q_UNUSED(startupId);
    if (m_refuses) {
        // This error is the call's reply; returning here keeps refused lists out of shown().
        sendErrorReply(QDBusError::NotSupported, QStringLiteral("no windows here"));
        return;
    }
    m_shown.append(uris);
}
