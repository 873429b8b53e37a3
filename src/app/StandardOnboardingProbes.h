#pragma once

#include "core/OnboardingProbes.h"
#include "platform/desktop/PermissionChecks.h"

#include <QObject>

#include <functional>
#include <optional>

// The wizard's questions put to this desktop through the permission checks (the sound server's inputs,
// the keys of the session and its accessibility bus), and GNOME's animation setting. Where the keys go
// through the desktop's RemoteDesktop portal, typing waits for the session the user allows in the
// desktop's dialog: the wizard starts the very session the paster types through, so the desktop asks once.
class StandardOnboardingProbes final : public OnboardingProbes {
public:
    // Where the keys and accessibility are checked, read at each check: the keys are chosen on first use.
    using Desktop = std::function<PermissionChecks::Desktop()>;

    explicit StandardOnboardingProbes(Desktop desktop = PermissionChecks::sessionDesktop);

    Microphone microphone() override;
    bool canOpenSoundSettings() override;
    void openSoundSettings() override;
    QList<AccessIssue> accessIssues() override;
    void turnOnAccessibility() override;
    void requestTypingConsent(std::function<void()> answered) override;
    // Asked of the desktop once and kept until Quelvox becomes the active application again: every page
    // asks when it is built, and GNOME's answer costs a process.
    bool animationsEnabled() override;

private:
    static bool desktopAnimations();

    Desktop m_desktop;
    std::optional<bool> m_animations;
    // Ends the forgetting of the answer with this object.
    QObject m_context;
};
