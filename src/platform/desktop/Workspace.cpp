#include "platform/desktop/Workspace.h"

#include "platform/base/Logging.h"
#include "platform/desktop/DesktopBackends.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

#include <unistd.h>

QUELVOX_LOGGING_CATEGORY(lcWorkspace, "Workspace")

namespace {

const QString kLogindBusName = QStringLiteral("org.freedesktop.login1");
const QString kLogindObjectPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kLogindSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

}  // namespace

Workspace::Workspace(QDBusConnection bus, QObject* parent) : QObject(parent) {
    if (const auto& watchDesktopSwitches = DesktopBackends::installed().watchDesktopSwitches) {
        watchDesktopSwitches(this, [this] { Q_EMIT activeSpaceDidChange(); });
    }
    if (!bus.isConnected()) {
        qCInfo(lcWorkspace) << "no system bus: wakes from sleep go unnoticed";
        return;
    }
    m_watching = bus.connect(kLogindBusName, kLogindObjectPath, kLogindManager, QStringLiteral("PrepareForSleep"), this,
                             SLOT(onPrepareForSleep(bool)));
    if (!m_watching) {
        qCInfo(lcWorkspace) << "cannot watch logind: wakes from sleep go unnoticed";
    }
    watchSession(bus);
}

void Workspace::watchSession(QDBusConnection bus) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLogindBusName, kLogindObjectPath, kLogindManager, QStringLiteral("GetSessionByPID"));
    call << static_cast<uint>(::getpid());
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, bus](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        if (reply.isError()) {
            qCInfo(lcWorkspace) << "not in a logind session: returns to this session go unnoticed";
            return;
        }
        QDBusConnection(bus).connect(kLogindBusName, reply.value().path(),
                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                     QStringLiteral("PropertiesChanged"), this,
                                     SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    });
}

Workspace& Workspace::shared() {
    static Workspace* instance = new Workspace();
    return *instance;
}

void Workspace::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface == kLogindSession && changed.value(QStringLiteral("Active")).toBool()) {
        Q_EMIT sessionDidBecomeActive();
    }
}

void Workspace::onPrepareForSleep(bool goingToSleep) {
    if (!goingToSleep) {
        Q_EMIT didWake();
    }
}

void Workspace::revealFile(const QString& path, QDBusConnection sessionBus) {
    const QUrl file = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (!sessionBus.isConnected()) {
        openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath, kFileManagerService,
                                                       QStringLiteral("ShowItems"));
    call << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    // Asynchronous: a file manager started by D-Bus activation may take a while to answer, and the
    // caller is the user interface.
    auto* watcher = new QDBusPendingCallWatcher(sessionBus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (done->isError()) {
            qCInfo(lcWorkspace).noquote().nospace()
                << "no file manager on the session bus (" << done->error().name() << "): opening the folder";
            openUrl(folder);
        }
    });
}

bool Workspace::openUrl(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty()) {
        qCWarning(lcWorkspace) << "not opening an invalid address";
        return false;
    }
    return QDesktopServices::openUrl(url);
}
