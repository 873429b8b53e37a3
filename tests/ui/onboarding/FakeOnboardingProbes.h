#pragma once

#include "core/OnboardingProbes.h"

// A desktop whose answers a test sets; the buttons' effects are what a desktop would do.
class FakeOnboardingProbes final : public OnboardingProbes {
public:
    Microphone mic = Microphone::granted;
    bool soundSettingsTool = true;
    int soundSettingsOpened = 0;
    QList<AccessIssue> issues;
    int accessibilityTurnedOn = 0;
    int consentRequests = 0;
    // What the desktop does when asked for consent: allow (the issue goes) or refuse (no route is left).
    bool consentGranted = true;
    // Whether the desktop acts on the buttons at once; false: asked, and no answer yet.
    bool answers = true;
    bool animations = false;

    Microphone microphone() override { return mic; }
    bool canOpenSoundSettings() override { return soundSettingsTool; }
    void openSoundSettings() override { ++soundSettingsOpened; }
    QList<AccessIssue> accessIssues() override { return issues; }
    void turnOnAccessibility() override {
        ++accessibilityTurnedOn;
        if (!answers) {
            return;
        }
        issues.removeAll(AccessIssue::accessibilityOff);
    }
    void requestTypingConsent(std::function<void()> answered) override {
        ++consentRequests;
        if (!answers) {
            return;
        }
        issues.removeAll(AccessIssue::typingNeedsConsent);
        if (!consentGranted) {
            issues.append(AccessIssue::noTypingRoute);
        }
        answered();
    }
    bool animationsEnabled() override { return animations; }
};
