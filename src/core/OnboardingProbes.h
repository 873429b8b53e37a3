#pragma once

#include <QList>

#include <functional>

// What the first-run wizard asks of the desktop, read afresh at every call: whether a microphone can be
// recorded, whether Quelvox can type into and read other programs, and whether the desktop wants
// animations. The shell hands the wizard the real desktop; tests hand it a fake.
class OnboardingProbes {
public:
    enum class Microphone { granted, noSoundServer, noMicrophone };

    // Why Quelvox cannot reach other programs yet. Some the wizard can fix with a click, the rest it can
    // only explain.
    enum class AccessIssue {
        accessibilityOff,    // the accessibility bus runs but is switched off: "Turn On Accessibility"
        typingNeedsConsent,  // Wayland: the desktop must allow typing (its own dialog): "Allow Typing"
        noXTest,             // an X server without XTEST: nothing types
        noAccessibilityBus,  // at-spi2-core is not installed
        noTypingRoute,       // Wayland: no program may type for another; the clipboard stands in
    };

    virtual ~OnboardingProbes() = default;

    virtual Microphone microphone() = 0;
    // Whether a sound settings tool is installed (the refused microphone step offers it only then).
    virtual bool canOpenSoundSettings() = 0;
    virtual void openSoundSettings() = 0;

    // Empty when Quelvox can type and read here.
    virtual QList<AccessIssue> accessIssues() = 0;
    // Switches the desktop's accessibility service on (desktop-wide; it persists). Only on a click.
    virtual void turnOnAccessibility() = 0;
    // Asks the desktop to let Quelvox type (Wayland; the desktop shows its own dialog). `answered` runs on
    // the main thread once the desktop has answered, which a later accessIssues() then shows.
    virtual void requestTypingConsent(std::function<void()> answered) = 0;

    // The desktop's animations setting; the wizard's decorative motion follows it.
    virtual bool animationsEnabled() = 0;

    // A desktop that grants everything and wants no animations: for a wizard drawn where no desktop is
    // asked (pictures, measurements, tests of other parts).
    static OnboardingProbes& assumeGranted();

    // Whether the wizard can clear the issue itself.
    static bool isFixable(AccessIssue issue) {
        return issue == AccessIssue::accessibilityOff || issue == AccessIssue::typingNeedsConsent;
    }
};

inline OnboardingProbes& OnboardingProbes::assumeGranted() {
    class Granted final : public OnboardingProbes {
    public:
        Microphone microphone() override { return Microphone::granted; }
        bool canOpenSoundSettings() override { return false; }
        void openSoundSettings() override {}
        QList<AccessIssue> accessIssues() override { return {}; }
        void turnOnAccessibility() override {}
        void requestTypingConsent(std::function<void()> answered) override { answered(); }
        bool animationsEnabled() override { return false; }
    };
    static Granted granted;
    return granted;
}
