/*
 * Maps the reasons the desktop reports to the words, steps, button and standing that are shown for
 * them. stepsOf(), actionOf() and cause() each look up a single reason; of() walks the list in its
 * order and gathers their answers into one Advice. consequence() gives one sentence for the whole
 * list and chooses it by its own ranking, not by the list's order. The functions keep no state, so
 * the same input gives the same advice.
 */
#include "ui/settings/PermissionAdvice.h"

#include "ui/settings/NumberedSteps.h"

using Reason = PermissionChecks::Reason;

namespace PermissionAdvice {

namespace {

// The last step for both waylandSession and noXTest, which share this outcome: the words are on
// the clipboard and the user pastes them.
const QString kClipboardStep =
    QStringLiteral("Where it cannot type, Quelvox leaves your words on the clipboard: paste them with Ctrl+V");

// Some steps quote a button by its words, so they must agree with actionText(), and a step may
// name a button only where actionOf() offers it. That is why noMicrophone has two versions of its
// second step: without a settings program there is no button to point to.
QStringList stepsOf(Reason reason, bool canOpenSoundSettings) {
    switch (reason) {
    case Reason::noSoundServer:
        // The second step carries its command behind the separator of NumberedSteps, which shows
        // it in a box of its own. The command must not be written into the words.
        return {QStringLiteral("Log out and back in, or restart your computer: most desktops start the sound server at login"),
                NumberedSteps::withCommand(QStringLiteral("Or start it yourself in a terminal:"),
                                           QStringLiteral("systemctl --user start pipewire pipewire-pulse")),
                QStringLiteral("If neither PipeWire nor PulseAudio is installed, install one with your package "
                               "manager")};
    case Reason::noMicrophone:
        return {QStringLiteral("Plug in a microphone or a headset"),
                canOpenSoundSettings
                    ? QStringLiteral("Click \u201cOpen Sound Settings\u201d below and check on its Input page that "
                                     "the microphone is not disabled or muted")
                    : QStringLiteral("Check that the microphone is not muted by a switch or key on it, on the "
                                     "headset or on the keyboard")};
    case Reason::waylandSession:
        return {QStringLiteral("Dictate into apps that run under X11 to have your words typed"), kClipboardStep};
    case Reason::noXTest:
        return {QStringLiteral("Log in to a session that lets apps type for you: most login screens offer one "
                               "named \u201cXorg\u201d or \u201cX11\u201d"),
                kClipboardStep};
    case Reason::typingRefused:
        return {QStringLiteral("Click \u201cAllow Typing\u201d below"),
                QStringLiteral("Allow it in the dialog your desktop shows")};
    case Reason::noAccessibilityBus:
        return {QStringLiteral("Install the at-spi2-core package with your package manager"),
                QStringLiteral("Log out and back in so that the desktop starts it")};
    case Reason::accessibilityOff:
        return {QStringLiteral("Click \u201cTurn On Accessibility\u201d below"),
                QStringLiteral("Restart apps that were already open so they share their text fields")};
    }
    return {};
}

// Gives the one thing the app can do about a reason. The reasons without a button are listed by
// name instead of under a default, so a compiler that checks switches can point out a new reason
// nobody has decided on.
Action actionOf(Reason reason, bool canOpenSoundSettings) {
    switch (reason) {
    case Reason::noMicrophone:
        return canOpenSoundSettings ? Action::openSoundSettings : Action::none;
    case Reason::accessibilityOff:
        return Action::turnOnAccessibility;
    case Reason::typingRefused:
        return Action::allowTyping;
    case Reason::noSoundServer:  // the sound settings cannot reach a server that is not there
    case Reason::waylandSession:
    case Reason::noXTest:
    case Reason::noAccessibilityBus:
        break;
    }
    return Action::none;
}

}  // namespace

// of() uses this to tell accessRequired from notAvailable, so a reason added here also changes the
// standing and colours of a card.
bool isPermission(Reason reason) {
    return reason == Reason::accessibilityOff || reason == Reason::typingRefused;
}

// Looks only at the two reasons that limit typing itself. A missing permission does not count, so
// a list with accessibilityOff alone gives true, as does an empty list.
bool reachesEveryApp(const QList<Reason>& missing) {
    return !missing.contains(Reason::noXTest) && !missing.contains(Reason::waylandSession);
}

QString cause(Reason reason) {
    switch (reason) {
    case Reason::noSoundServer:
        return QStringLiteral("No sound server is running (PipeWire or PulseAudio).");
    case Reason::noMicrophone:
        return QStringLiteral("The sound server has no microphone to record from.");
    case Reason::waylandSession:
        return QStringLiteral("On this Wayland desktop, Quelvox can type only into apps that run under X11.");
    case Reason::noXTest:
        return QStringLiteral("This desktop does not let Quelvox type for you.");
    case Reason::typingRefused:
        return QStringLiteral("Quelvox pastes here by typing your words, and the desktop has not allowed it.");
    case Reason::noAccessibilityBus:
        return QStringLiteral("The desktop\u2019s accessibility service is not installed or not running.");
    case Reason::accessibilityOff:
        return QStringLiteral("Accessibility is switched off for this session.");
    }
    return {};
}

// With waylandSession and accessibilityOff missing, both causes are listed, the action is
// turnOnAccessibility because waylandSession has none, and the standing is accessRequired. Add
// noXTest and waylandSession is passed over, the standing becomes notAvailable, and the action
// stays turnOnAccessibility.
Advice of(const QList<Reason>& missing, bool canOpenSoundSettings) {
    Advice advice;
    bool permission = false;
    bool absent = false;
    for (const Reason reason : missing) {
        // Keys that reach no program at all reach no X11 program either: the narrower reach is no news.
        if (reason == Reason::waylandSession && missing.contains(Reason::noXTest)) {
            continue;
        }
        advice.causes << cause(reason);
        for (const QString& step : stepsOf(reason, canOpenSoundSettings)) {
            // Steps are compared as whole strings, command included, and the first occurrence
            // keeps its place. Two reasons share a step only if its text is identical.
            if (!advice.steps.contains(step)) {
                advice.steps << step;
            }
        }
        // There is room for one action, so the first reason in the list that has one decides it;
        // later ones are not considered.
        if (advice.action == Action::none) {
            advice.action = actionOf(reason, canOpenSoundSettings);
        }
        permission = permission || isPermission(reason);
        // waylandSession sets neither flag, since typing still works for some programs. That is
        // how it reaches limited below when it is the only thing missing.
        absent = absent || (!isPermission(reason) && reason != Reason::waylandSession);
    }
    // The order of these tests is a ranking. Something absent outweighs a missing permission,
    // because granting the permission would not bring the absent thing: typingRefused together
    // with noXTest is notAvailable, not accessRequired.
    if (missing.isEmpty()) {
        advice.standing = Standing::granted;
    } else if (absent) {
        advice.standing = Standing::notAvailable;
    } else if (permission) {
        advice.standing = Standing::accessRequired;
    } else {
        advice.standing = Standing::limited;
    }
    return advice;
}

// The first match wins, from the gravest loss to the mildest: no recording, no typing, a missing
// permission, no reading of the text, typing into some apps only. For waylandSession with
// accessibilityOff the answer is therefore the sentence on accessibility. An empty list gives an
// empty string.
QString consequence(const QList<Reason>& missing) {
    const auto has = [&missing](Reason reason) { return missing.contains(reason); };
    if (has(Reason::noSoundServer) || has(Reason::noMicrophone)) {
        return QStringLiteral("Quelvox cannot record until a microphone is available.");
    }
    if (has(Reason::noXTest)) {
        return QStringLiteral("Quelvox cannot type at your cursor here: it leaves your words on the clipboard.");
    }
    if (has(Reason::accessibilityOff) || has(Reason::typingRefused)) {
        return QStringLiteral("Accessibility access is needed to paste text at your cursor.");
    }
    if (has(Reason::noAccessibilityBus)) {
        return QStringLiteral("Quelvox cannot read the text around your cursor.");
    }
    if (has(Reason::waylandSession)) {
        return QStringLiteral("Quelvox can type only into apps that run under X11.");
    }
    return {};
}

// These words are quoted in the steps of stepsOf(), so a change here needs the same change there.
// For none the text is empty.
QString actionText(Action action) {
    switch (action) {
    case Action::openSoundSettings:
        return QStringLiteral("Open Sound Settings");
    case Action::turnOnAccessibility:
        return QStringLiteral("Turn On Accessibility");
    case Action::allowTyping:
        return QStringLiteral("Allow Typing");
    case Action::none:
        break;
    }
    return {};
}

}  // namespace PermissionAdvice
