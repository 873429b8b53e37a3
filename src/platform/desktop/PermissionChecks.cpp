#include "platform/desktop/PermissionChecks.h"

#include "platform/audio/AudioHal.h"
#include "platform/base/Logging.h"
#include "platform/desktop/AccessibilitySwitch.h"
#include "platform/desktop/KeySynthesizer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

QUELVOX_LOGGING_CATEGORY(lcPermissionChecks, "PermissionChecks")

namespace {

enum class BusState { absent, off, on };

// org.a11y.Status.IsEnabled: whether programs were asked to expose their widgets on the accessibility bus.
BusState accessibilityBus(const QString& connectionName) {
    const QDBusConnection bus(connectionName);
    if (!bus.isConnected()) {
        return BusState::absent;
    }
    QDBusMessage get =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusMessage reply = bus.call(get, QDBus::Block, PermissionChecks::kAccessibilityBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(lcPermissionChecks) << "no accessibility bus:" << reply.errorName();
        return BusState::absent;
    }
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return value.toBool() ? BusState::on : BusState::off;
}

}  // namespace

PermissionChecks::Check PermissionChecks::microphone(AudioHal& hal) {
    const auto sources = hal.inputSources();
    if (!sources.ok()) {
        return {{Reason::noSoundServer}};
    }
    if (sources.value().empty()) {
        return {{Reason::noMicrophone}};
    }
    return {};
}

PermissionChecks::Check PermissionChecks::accessibility(const Desktop& desktop) {
    Check check;
    if (desktop.keys.reach() == KeySynthesizer::Reach::x11Programs) {
        check.missing << Reason::waylandSession;
    }
    if (!desktop.keys.isAvailable()) {
        check.missing << (desktop.keys.wasRefused() ? Reason::typingRefused : Reason::noXTest);
    }
    switch (accessibilityBus(desktop.busConnectionName)) {
    case BusState::absent:
        check.missing << Reason::noAccessibilityBus;
        break;
    case BusState::off:
        check.missing << Reason::accessibilityOff;
        break;
    case BusState::on:
        break;
    }
    return check;
}

void PermissionChecks::requestAccessibility(const Desktop& desktop) {
    AccessibilitySwitch::turnOn(desktop.busConnectionName);
    if (desktop.keys.wasRefused()) {
        desktop.keys.askAgain();
    }
}

PermissionChecks::Level PermissionChecks::level(bool microphoneGranted, bool accessibilityGranted) {
    if (microphoneGranted && accessibilityGranted) {
        return Level::allGranted;
    }
    return microphoneGranted || accessibilityGranted ? Level::partial : Level::none;
}

PermissionChecks::Desktop PermissionChecks::sessionDesktop() {
    return Desktop{KeySynthesizer::shared(), QDBusConnection::sessionBus().name()};
}

PermissionChecks::Level PermissionChecks::permissionStatus(AudioHal& hal) {
    return level(microphone(hal).isGranted(), accessibility(sessionDesktop()).isGranted());
}

QString PermissionChecks::describe(Reason reason) {
    switch (reason) {
    case Reason::noSoundServer:
        return QStringLiteral("No sound server is running (PulseAudio or PipeWire).");
    case Reason::noMicrophone:
        return QStringLiteral("The sound server offers no microphone.");
    case Reason::waylandSession:
        return QStringLiteral("This is a Wayland session: typed text reaches only programs that run under X11.");
    case Reason::noXTest:
        return QStringLiteral("The X server does not offer the XTEST extension that typing needs.");
    case Reason::typingRefused:
        return QStringLiteral("Typing was not allowed in the desktop\u2019s dialog, or the desktop stopped it; "
                              "\u201cTurn On Accessibility\u201d asks again.");
    case Reason::noAccessibilityBus:
        return QStringLiteral("The accessibility bus (AT-SPI) is not running.");
    case Reason::accessibilityOff:
        return QStringLiteral("Accessibility is switched off for this session.");
    }
    return {};
}
