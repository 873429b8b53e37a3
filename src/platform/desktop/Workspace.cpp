/*
 * Turns logind's D-Bus signals and the backend's desktop switches into Qt signals, and hands files
 * and addresses to the desktop's programs. The constructor sets up the watches: the one for sleep
 * directly, the one for the session only after logind has answered with the session's path.
 * revealFile and openUrl are static and need no instance; revealFile falls back on openUrl with
 * the folder. openUrl tries the replaced opener, then xdg-open, then Qt, and tells a failure
 * through the caller's callback.
 */
#include "platform/desktop/Workspace.h"

#include "platform/base/Logging.h"
#include "platform/desktop/DesktopBackends.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>

#include <chrono>

#include <unistd.h>

QUELVOX_LOGGING_CATEGORY(lcWorkspace, "Workspace")

namespace {

const QString kLogindBusName = QStringLiteral("org.freedesktop.login1");
const QString kLogindObjectPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kLogindSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// A handler that refuses an address does so at once. xdg-open without a desktop of its own runs the
// browser it finds in the foreground, and ends when the user closes it, not always with success: an end
// after this long is that browser closing, not a refusal.
constexpr std::chrono::seconds kRefusalWindow{10};

// A local static is built on first use, so the order in which globals are initialised does not
// matter. It is returned by reference because replaceOpener assigns through it.
std::function<bool(const QUrl&)>& replacedOpener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

void tellNotOpened(const std::function<void()>& notOpened) {
    // Calling an empty std::function throws, and openUrl's default argument is an empty one.
    if (notOpened) {
        notOpened();
    }
}

// Runs xdg-open on the address and calls `notOpened` when it fails. The process is never ended by us: it
// may be the browser itself, which must outlive a quit of the app.
void openWithXdgOpen(const QString& program, const QUrl& url, std::function<void()> notOpened) {
    // Destroying a QProcess kills a program that is still running, so this one has no parent and
    // is deleted only by the handlers below, after a failed start or the program's end.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // Null devices rather than pipes: nothing here reads the output, and a browser that outlives
    // the app would be left with pipes whose other end is gone.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The handlers capture the scheme and not the address, which keeps the address out of their
    // log lines.
    const QString scheme = url.scheme();
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, scheme, notOpened](QProcess::ProcessError error) {
            // Only a failed start is handled here, because finished() does not follow it. A crash
            // emits both signals, and treating it here too would call `notOpened` twice.
            if (error == QProcess::FailedToStart) {
                qCWarning(lcWorkspace).noquote() << "xdg-open did not start: a" << scheme << "address was not opened";
                process->deleteLater();
                tellNotOpened(notOpened);
            }
        });
    // Copied into the handler below already started, so it measures from just before the launch.
    QElapsedTimer running;
    running.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, scheme, notOpened, running](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status == QProcess::NormalExit && exitCode == 0) {
                             qCInfo(lcWorkspace).noquote() << "xdg-open took a" << scheme << "address";
                             return;
                         }
                         // Exit status 3 after half a second is a refusal and runs `notOpened`;
                         // the same status after forty minutes is only logged. A crash within the
                         // window counts as a refusal as well, since only a normal exit with 0
                         // returned above.
                         if (running.hasExpired(std::chrono::milliseconds(kRefusalWindow).count())) {
                             qCInfo(lcWorkspace).noquote()
                                 << "the program that opened a" << scheme << "address ended with status" << exitCode;
                             return;
                         }
                         qCWarning(lcWorkspace).noquote().nospace()
                             << "no program opened a " << scheme << " address (xdg-open answered " << exitCode << ")";
                         tellNotOpened(notOpened);
                     });
    // Started last, so that both handlers are connected before any failure can be reported.
    process->start();
}

}  // namespace

Workspace::Workspace(QDBusConnection bus, QObject* parent) : QObject(parent) {
    // Done before the bus is checked, since desktop switches do not depend on it. A backend that
    // cannot watch them leaves the function empty.
    if (const auto& watchDesktopSwitches = DesktopBackends::installed().watchDesktopSwitches) {
        watchDesktopSwitches(this, [this] { Q_EMIT activeSpaceDidChange(); });
    }
    if (!bus.isConnected()) {
        qCInfo(lcWorkspace) << "no system bus: wakes from sleep go unnoticed";
        return;
    }
    // m_watching stands for this subscription alone; the session watch below is tried whatever its
    // result and does not change it.
    m_watching = bus.connect(kLogindBusName, kLogindObjectPath, kLogindManager, QStringLiteral("PrepareForSleep"), this,
                             SLOT(onPrepareForSleep(bool)));
    if (!m_watching) {
        qCInfo(lcWorkspace) << "cannot watch logind: wakes from sleep go unnoticed";
    }
    watchSession(bus);
}

void Workspace::watchSession(QDBusConnection bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindBusName, kLogindObjectPath, kLogindManager,
                                                       QStringLiteral("GetSessionByPID"));
    call << static_cast<uint>(::getpid());
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // The connection is captured by value: a QDBusConnection is a handle to a shared connection,
    // so the copy keeps it usable until the reply. Inside the lambda the captured copy is const,
    // which is why connect() is called on a further copy.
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
    // Has no parent and is never deleted, so the reference stays valid until the process ends.
    static Workspace* instance = new Workspace();
    return *instance;
}

void Workspace::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    // A change that does not mention Active yields an invalid QVariant, which reads as false just
    // like Active turning false. Only a change to true emits the signal.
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
    // Made absolute because the file manager is another process with a working directory of its
    // own.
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
    // There is no object to own the watcher in a static method, so it serves as its own context
    // and deletes itself once the call is answered or has failed.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (done->isError()) {
            qCInfo(lcWorkspace).noquote().nospace()
                << "no file manager on the session bus (" << done->error().name() << "): opening the folder";
            openUrl(folder);
        }
    });
}

void Workspace::openUrl(const QUrl& url, std::function<void()> notOpened) {
    // QUrl accepts relative references as valid: "page.html" passes isValid() but has no scheme to
    // choose a handler by.
    if (!url.isValid() || url.scheme().isEmpty()) {
        qCWarning(lcWorkspace) << "not opening an invalid address";
        tellNotOpened(notOpened);
        return;
    }
    // An opener that returns false lets the address go on to the desktop.
    if (const auto& opener = replacedOpener(); opener && opener(url)) {
        return;
    }
    // Once xdg-open is found its verdict is final: a refusal goes to `notOpened` and Qt is not
    // tried afterwards.
    if (const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !program.isEmpty()) {
        openWithXdgOpen(program, url, std::move(notOpened));
        return;
    }
    // Qt's own search logs the whole address when it finds nothing: not for a mail with the user's words in.
    const bool carriesWords =
        url.scheme() == QLatin1String("mailto") && QUrlQuery(url).hasQueryItem(QStringLiteral("body"));
    // The order matters: for a mail with a body the test stops before Qt is called, and the
    // address counts as not opened. A mailto without a body still goes to Qt.
    if (carriesWords || !QDesktopServices::openUrl(url)) {
        qCWarning(lcWorkspace).noquote() << "no program to open a" << url.scheme()
                                         << "address: no xdg-open, no browser";
        tellNotOpened(notOpened);
    }
}

void Workspace::replaceOpener(std::function<bool(const QUrl&)> opener) {
    replacedOpener() = std::move(opener);
}
