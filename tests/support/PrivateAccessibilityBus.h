#pragma once

#include "support/Eventually.h"
#include "support/ProcessWaits.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>

// A session bus of the test's own, so that the accessibility bus can be absent, or started switched off,
// without touching the one every other test uses.
class PrivateAccessibilityBus {
public:
    static inline const QString kConnection = QStringLiteral("private-accessibility-bus");

    PrivateAccessibilityBus() {
        // No service directories: nothing is started on demand (the session's own configuration would
        // start an accessibility bus launcher as soon as one is asked for).
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly)) {
            return;
        }
        config.write(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=" +
            m_dir.path().toUtf8() +
            "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted() || !eventually([this] { return m_daemon.canReadLine(); })) {
            return;
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_connected = QDBusConnection::connectToBus(m_address, kConnection).isConnected();
    }
    ~PrivateAccessibilityBus() {
        if (m_launcher.state() != QProcess::NotRunning) {
            freezeAccessibilityBus(false);
            m_launcher.terminate();
            expectFinished(m_launcher);
        }
        QDBusConnection::disconnectFromBus(kConnection);
        m_daemon.terminate();
        expectFinished(m_daemon);
    }
    PrivateAccessibilityBus(const PrivateAccessibilityBus&) = delete;
    PrivateAccessibilityBus& operator=(const PrivateAccessibilityBus&) = delete;

    bool isConnected() const { return m_connected; }
    QDBusConnection connection() const { return QDBusConnection(kConnection); }

    // The desktop's own accessibility bus launcher on this bus, which starts switched off. Without a
    // display, so that it leaves the X server's pointer to the session's accessibility bus alone.
    bool startAccessibilityBus() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        // It keeps its switch in the desktop's settings, whose service this bus does not start.
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        m_launcher.setProcessEnvironment(environment);
        m_launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
        return m_launcher.waitForStarted() && eventually([this] {
                   return connection().interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value();
               });
    }

    // Stops the accessibility bus launcher where it is (or lets it go on): its name stays on the bus, and
    // whoever asks it something waits for an answer that does not come, as from a hung bus.
    void freezeAccessibilityBus(bool frozen) {
        if (m_launcher.state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(m_launcher.processId()), frozen ? SIGSTOP : SIGCONT);
        }
    }

    // org.a11y.Status IsEnabled as the bus answers now; false also when it does not answer.
    bool isEnabled() const {
        QDBusMessage get =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
        const QDBusMessage reply = connection().call(get);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
               reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QProcess m_launcher;
    QString m_address;
    bool m_connected = false;
};
