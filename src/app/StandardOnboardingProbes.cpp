#include "app/StandardOnboardingProbes.h"

#include "audio/AudioDeviceManager.h"
#include "platform/audio/AudioHal.h"
#include "platform/base/Logging.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/KeySynthesizer.h"
#include "platform/desktop/Permissions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

QUELVOX_LOGGING_CATEGORY(lcOnboardingProbes, "OnboardingProbes")

namespace {
// GNOME answers at once; anything slower is treated as "no such setting".
constexpr int kSettingsToolTimeoutMs = 1000;
}  // namespace

OnboardingProbes::Microphone StandardOnboardingProbes::microphone() {
    const auto sources = AudioDeviceManager::shared().hal().inputSources();
    if (!sources.ok()) {
        return Microphone::noSoundServer;
    }
    return sources.value().empty() ? Microphone::noMicrophone : Microphone::granted;
}

bool StandardOnboardingProbes::canOpenSoundSettings() {
    for (const char* tool : {"gnome-control-center", "systemsettings", "pavucontrol", "xfce4-pulseaudio-plugin"}) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            return true;
        }
    }
    return false;
}

void StandardOnboardingProbes::openSoundSettings() {
    if (!Permissions::openSoundSettings()) {
        qCInfo(lcOnboardingProbes) << "no sound settings tool could be started";
    }
}

QList<OnboardingProbes::AccessIssue> StandardOnboardingProbes::accessIssues() {
    QList<AccessIssue> issues;
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland");
    if (wayland) {
        // XTest reaches only the X11 programs of a Wayland desktop; the clipboard stands in for the rest.
        issues << AccessIssue::noTypingRoute;
    } else if (!KeySynthesizer::shared().isAvailable()) {
        issues << AccessIssue::noXTest;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, kBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        issues << AccessIssue::noAccessibilityBus;
    } else if (!reply.arguments().constFirst().value<QDBusVariant>().variant().toBool()) {
        issues << AccessIssue::accessibilityOff;
    }
    return issues;
}

void StandardOnboardingProbes::turnOnAccessibility() {
    Accessibility::shared().enableForSession();
}

void StandardOnboardingProbes::requestTypingConsent() {}

bool StandardOnboardingProbes::animationsEnabled() {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) {
        return true;
    }
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                              QStringLiteral("enable-animations")});
    if (!process.waitForFinished(kSettingsToolTimeoutMs) || process.exitCode() != 0) {
        return true;
    }
    return process.readAllStandardOutput().trimmed() != "false";
}
