#include "app/StandardOnboardingProbes.h"

#include "audio/AudioDeviceManager.h"
#include "platform/base/Logging.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/PermissionChecks.h"
#include "platform/desktop/Permissions.h"

#include <QProcess>
#include <QStandardPaths>

QUELVOX_LOGGING_CATEGORY(lcOnboardingProbes, "OnboardingProbes")

namespace {
// GNOME answers at once; anything slower is treated as "no such setting".
constexpr int kSettingsToolTimeoutMs = 1000;
}  // namespace

OnboardingProbes::Microphone StandardOnboardingProbes::microphone() {
    const PermissionChecks::Check check = PermissionChecks::microphone(AudioDeviceManager::shared().hal());
    if (check.missing.contains(PermissionChecks::Reason::noSoundServer)) {
        return Microphone::noSoundServer;
    }
    return check.isGranted() ? Microphone::granted : Microphone::noMicrophone;
}

bool StandardOnboardingProbes::canOpenSoundSettings() {
    return Permissions::hasSoundSettings();
}

void StandardOnboardingProbes::openSoundSettings() {
    if (!Permissions::openSoundSettings()) {
        qCInfo(lcOnboardingProbes) << "no sound settings tool could be started";
    }
}

QList<OnboardingProbes::AccessIssue> StandardOnboardingProbes::accessIssues() {
    QList<AccessIssue> issues;
    for (const PermissionChecks::Reason reason :
         PermissionChecks::accessibility(PermissionChecks::sessionDesktop()).missing) {
        switch (reason) {
        case PermissionChecks::Reason::waylandSession:
            // XTest reaches only the X11 programs of a Wayland desktop; the clipboard stands in for the rest.
            issues << AccessIssue::noTypingRoute;
            break;
        case PermissionChecks::Reason::noXTest:
            issues << AccessIssue::noXTest;
            break;
        case PermissionChecks::Reason::noAccessibilityBus:
            issues << AccessIssue::noAccessibilityBus;
            break;
        case PermissionChecks::Reason::accessibilityOff:
            issues << AccessIssue::accessibilityOff;
            break;
        case PermissionChecks::Reason::noSoundServer:
        case PermissionChecks::Reason::noMicrophone:
            break;
        }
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
