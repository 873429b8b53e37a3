#pragma once

#include "core/OnboardingProbes.h"

// The wizard's questions put to this desktop through the permission checks (the sound server's inputs,
// XTest and the accessibility bus of the session), and GNOME's animation setting.
class StandardOnboardingProbes final : public OnboardingProbes {
public:
    Microphone microphone() override;
    bool canOpenSoundSettings() override;
    void openSoundSettings() override;
    QList<AccessIssue> accessIssues() override;
    void turnOnAccessibility() override;
    void requestTypingConsent() override;
    bool animationsEnabled() override;
};
