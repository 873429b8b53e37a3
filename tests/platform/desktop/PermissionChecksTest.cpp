#include "../../audio/FakeAudioHal.h"
#include "platform/audio/AudioHal.h"
#include "platform/desktop/KeySynthesizer.h"
#include "platform/desktop/PermissionChecks.h"
#include "support/Eventually.h"
#include "support/FakeKeySynthesizer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Reason = PermissionChecks::Reason;

namespace {

// A session bus of the test's own, so that the session's accessibility bus can be absent, or started
// switched off, without touching the one every other test uses.
class PrivateBus {
public:
    static inline const QString kConnection = QStringLiteral("permission-checks-private-bus");

    PrivateBus() {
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
    ~PrivateBus() {
        if (m_launcher.state() != QProcess::NotRunning) {
            m_launcher.terminate();
            m_launcher.waitForFinished();
        }
        QDBusConnection::disconnectFromBus(kConnection);
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    bool isConnected() const { return m_connected; }
    QDBusConnection connection() const { return QDBusConnection(kConnection); }

    // The desktop's own accessibility bus launcher on this bus. Without a display, so that it leaves the
    // X server's pointer to the session's accessibility bus alone.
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

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QProcess m_launcher;
    QString m_address;
    bool m_connected = false;
};

void setAccessibilityEnabled(const QDBusConnection& bus, bool enabled) {
    QDBusMessage set =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(enabled));
    const QDBusMessage reply = bus.call(set);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

}  // namespace

TEST(PermissionChecksTest, SummaryOfTheTwoPermissions) {
    struct Case {
        bool microphone;
        bool accessibility;
        PermissionChecks::Level level;
    };
    const Case cases[] = {
        {true, true, PermissionChecks::Level::allGranted},
        {true, false, PermissionChecks::Level::partial},
        {false, true, PermissionChecks::Level::partial},
        {false, false, PermissionChecks::Level::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PermissionChecks::level(c.microphone, c.accessibility), c.level)
            << c.microphone << " " << c.accessibility;
    }
}

TEST(PermissionChecksTest, MicrophoneOfTheSessionsSoundServerIsThere) {
    const std::unique_ptr<AudioHal> hal = AudioHal::create();
    EXPECT_TRUE(PermissionChecks::microphone(*hal).isGranted());
}

TEST(PermissionChecksTest, NoSoundServerAnswering) {
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath(QStringLiteral("nobody-listens"))).toUtf8());
    const std::unique_ptr<AudioHal> hal = AudioHal::create();
    const PermissionChecks::Check check = PermissionChecks::microphone(*hal);
    qputenv("PULSE_SERVER", previous);
    EXPECT_EQ(check.missing, QList<Reason>{Reason::noSoundServer});
}

TEST(PermissionChecksTest, ServerWithoutAMicrophone) {
    FakeAudioHal hal;  // a server whose only sources are monitors lists no input
    EXPECT_EQ(PermissionChecks::microphone(hal).missing, QList<Reason>{Reason::noMicrophone});
}

TEST(PermissionChecksTest, EverythingThereInAnX11SessionWithAccessibilityOn) {
    setAccessibilityEnabled(QDBusConnection::sessionBus(), true);  // what the app does at its first recording
    const PermissionChecks::Desktop session = PermissionChecks::sessionDesktop();
    ASSERT_NE(session.sessionType, QStringLiteral("wayland"));
    EXPECT_TRUE(eventually([&] { return PermissionChecks::accessibility(session).isGranted(); }));

    const std::unique_ptr<AudioHal> hal = AudioHal::create();
    EXPECT_EQ(PermissionChecks::permissionStatus(*hal), PermissionChecks::Level::allGranted);
}

TEST(PermissionChecksTest, EachMissingPieceOfAccessibilityIsNamed) {
    PrivateBus bus;
    ASSERT_TRUE(bus.isConnected());
    FakeKeySynthesizer noXTest;
    noXTest.available = false;

    // Nothing answers for the accessibility bus yet, and keys cannot be sent in a Wayland session.
    EXPECT_EQ(PermissionChecks::accessibility({noXTest, QStringLiteral("wayland"), PrivateBus::kConnection}).missing,
              (QList<Reason>{Reason::waylandSession, Reason::noXTest, Reason::noAccessibilityBus}));

    // The desktop's launcher starts its bus switched off; switched on, nothing is missing.
    ASSERT_TRUE(bus.startAccessibilityBus());
    FakeKeySynthesizer xtest;
    const PermissionChecks::Desktop x11{xtest, QStringLiteral("x11"), PrivateBus::kConnection};
    // A launcher just started may take longer than the check waits to answer on a busy machine.
    EXPECT_TRUE(eventually(
        [&] { return PermissionChecks::accessibility(x11).missing == QList<Reason>{Reason::accessibilityOff}; }));
    // The launcher reads its switch back from its settings when they tell it of the change.
    setAccessibilityEnabled(bus.connection(), true);
    EXPECT_TRUE(eventually([&] { return PermissionChecks::accessibility(x11).isGranted(); }));
}

TEST(PermissionChecksTest, NoSessionBusAtAll) {
    FakeKeySynthesizer keys;
    const PermissionChecks::Desktop desktop{keys, QStringLiteral("x11"), QStringLiteral("no-such-connection")};
    EXPECT_EQ(PermissionChecks::accessibility(desktop).missing, QList<Reason>{Reason::noAccessibilityBus});
}
