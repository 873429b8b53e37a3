#include "app/StandardOnboardingProbes.h"

#include "audio/AudioDeviceManager.h"
#include "platform/base/Logging.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/PermissionChecks.h"
#include "platform/desktop/Permissions.h"
#include "platform/desktop/portal/PortalKeySynthesizer.h"
#include "platform/desktop/portal/RemoteDesktopSession.h"
#include "platform/desktop/x11/XSettings.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <cstdint>
#include <optional>
#include <utility>

QUELVOX_LOGGING_CATEGORY(lcOnboardingProbes, "OnboardingProbes")

namespace {
// GNOME answers at once; anything slower is treated as "no such setting".
constexpr int kSettingsToolTimeoutMs = 1000;

// The session the desktop must allow before keys reach its programs: only the RemoteDesktop portal's.
RemoteDesktopSession* consentSession(KeySynthesizer& keys) {
    auto* portal = dynamic_cast<PortalKeySynthesizer*>(&keys);
    return portal != nullptr ? portal->session() : nullptr;
}

// org.gnome.desktop.interface enable-animations; nothing where GNOME's settings cannot be read.
std::optional<bool> gnomeAnimations() {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                              QStringLiteral("enable-animations")});
    if (!process.waitForFinished(kSettingsToolTimeoutMs) || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput().trimmed() != "false";
}

QCoro::Task<> startSession(QPointer<RemoteDesktopSession> session, std::function<void()> answered) {
    if (session) {
        co_await session->start();
    }
    answered();
}

}  // namespace

StandardOnboardingProbes::StandardOnboardingProbes(Desktop desktop) : m_desktop(std::move(desktop)) {
    // The switch is changed in the desktop's settings, away from Quelvox: coming back, it is asked again.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &m_context, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            m_animations.reset();
        }
    });
}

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
    const PermissionChecks::Desktop desktop = m_desktop();
    for (const PermissionChecks::Reason reason : PermissionChecks::accessibility(desktop).missing) {
        switch (reason) {
        case PermissionChecks::Reason::waylandSession:
            // XTest reaches only the X11 programs of a Wayland desktop; the clipboard stands in for the rest.
            issues << AccessIssue::noTypingRoute;
            break;
        case PermissionChecks::Reason::noXTest:
            issues << AccessIssue::noXTest;
            break;
        case PermissionChecks::Reason::typingRefused:
            break;  // the portal's session, below, tells the wizard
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
    if (const RemoteDesktopSession* session = consentSession(desktop.keys)) {
        switch (session->state()) {
        case RemoteDesktopSession::State::idle:
        case RemoteDesktopSession::State::starting:
            issues << AccessIssue::typingNeedsConsent;
            break;
        case RemoteDesktopSession::State::ended:
            // Refused or stopped: the wizard asks no more (the Permissions tab can), the clipboard stands in
            // (the paster's route too).
            issues << AccessIssue::noTypingRoute;
            break;
        case RemoteDesktopSession::State::started:
            break;
        }
    }
    return issues;
}

void StandardOnboardingProbes::turnOnAccessibility() {
    Accessibility::shared().enableForSession();
}

void StandardOnboardingProbes::requestTypingConsent(std::function<void()> answered) {
    // A session already starting (the first dictation asked) is awaited, not asked for again.
    startSession(consentSession(m_desktop().keys), std::move(answered));
}

bool StandardOnboardingProbes::animationsEnabled() {
    if (!m_animations) {
        m_animations = desktopAnimations();
    }
    return *m_animations;
}

bool StandardOnboardingProbes::desktopAnimations() {
    // GNOME keeps the switch in its own settings; the other X11 desktops' settings daemons (Xfce, MATE,
    // Cinnamon, ...) publish GTK's over XSETTINGS.
    if (DesktopSession::currentDesktop().split(QLatin1Char(':')).contains(QLatin1String("GNOME"))) {
        if (const std::optional<bool> gnome = gnomeAnimations()) {
            return *gnome;
        }
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (const std::optional<std::int32_t> gtk = XSettings::integerOnDisplay(nullptr, "Gtk/EnableAnimations")) {
            return *gtk != 0;
        }
    }
    return true;
}
