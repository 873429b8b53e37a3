#include "platform/Workspace.h"

#include "platform/Logging.h"

QUELVOX_LOGGING_CATEGORY(lcWorkspace, "Workspace")

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

}  // namespace

Workspace::Workspace(QDBusConnection bus, QObject* parent) : QObject(parent) {
    if (!bus.isConnected()) {
        qCInfo(lcWorkspace) << "no system bus: wakes from sleep go unnoticed";
        return;
    }
    m_watching = bus.connect(kLogindService, kLogindPath, kLogindManager, QStringLiteral("PrepareForSleep"), this,
                             SLOT(onPrepareForSleep(bool)));
    if (!m_watching) {
        qCInfo(lcWorkspace) << "cannot watch logind: wakes from sleep go unnoticed";
    }
}

Workspace& Workspace::shared() {
    static Workspace* instance = new Workspace();
    return *instance;
}

void Workspace::onPrepareForSleep(bool goingToSleep) {
    if (!goingToSleep) {
        Q_EMIT didWake();
    }
}
