/*
 * Fills the Permissions tab's hooks with the running session's sound server, desktop, sound
 * settings and relauncher, the two checks handing back futures to be answered later.
 */
#include "ui/settings/PermissionPaneServices.h"

#include "audio/AudioDeviceManager.h"
#include "platform/base/AppRelauncher.h"
#include "platform/base/BundleInfo.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/ApplicationWorkspace.h"
#include "platform/desktop/Permissions.h"
#include "updates/FeedbackService.h"

namespace {

void turnOnSessionAccessibility() {
    PermissionChecks::requestAccessibility(PermissionChecks::sessionDesktop());
    // With no frontmost application the focus query is skipped; the desktop has already been asked
    // by then.
    if (const std::optional<RunningApplication> front = ApplicationWorkspace::shared().frontmostApplication()) {
        // Answered on the accessibility client's own thread; nobody waits for it.
        Accessibility::shared().focusedElement(front->processIdentifier);
    }
}

}  // namespace

PermissionPaneServices PermissionPaneServices::standard() {
    // The lambdas look things up at each call, while the support address, feedback availability
    // and web site are read once, when this runs. Designated initialisers must keep the order of
    // the struct's fields, and the relauncher, a reference, must be bound here.
    return PermissionPaneServices{
        .checkMicrophone = [] { return PermissionChecks::microphoneLater(AudioDeviceManager::shared().hal()); },
        .checkAccessibility = [] { return PermissionChecks::accessibilityLater(PermissionChecks::sessionDesktop()); },
        .turnOnAccessibility = turnOnSessionAccessibility,
        .openSoundSettings = [] { return Permissions::openSoundSettings(); },
        .canOpenSoundSettings = [] { return Permissions::hasSoundSettings(); },
        .relauncher = AppRelauncher::shared(),
        .support =
            {
                .email = BundleInfo::main().supportEmail,
                .sendsFeedback = FeedbackService::isAvailable(UserDefaults::standard()),
                .website = BundleInfo::main().websiteUrl,
            },
    };
}
