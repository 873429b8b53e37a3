#pragma once

#include <QFuture>
#include <QString>

// Synthetic keyboard input into whatever has the keyboard focus: the paste shortcut and typed text.
// Every operation runs in order on the synthesizer's own thread and reports when its keys went out.
class KeySynthesizer {
public:
    enum class Outcome {
        sent,
        modifiersHeld,  // the user kept a modifier down for a whole second: nothing was sent
        unavailable,    // no X server or no XTest: nothing can be sent
    };
    enum class PasteKeys { controlV, controlShiftV };
    // Which programs the keys reach: every one, or only the X11 programs of a Wayland session (XTest
    // through XWayland; the desktop's own programs never see those keys).
    enum class Reach { everyProgram, x11Programs };

    virtual ~KeySynthesizer() = default;

    // Whether keys can be sent at all (an X server with XTest; the desktop's permission where it asks).
    virtual bool isAvailable() = 0;
    // Whether the keys are unavailable because the desktop's user refused them or the desktop took them
    // back, which asking again may change.
    virtual bool wasRefused() const { return false; }
    // Asks the desktop again for keys it refused (its own dialog); the answer shows in isAvailable().
    virtual void askAgain() {}
    virtual Reach reach() const { return Reach::everyProgram; }
    // Whether the program the keys reach can read the clipboard we own, so that a paste shortcut pastes
    // our text. Not so for a Wayland desktop's own programs while our clipboard is the X server's.
    virtual bool clipboardReachesFocusedProgram() const { return true; }
    // Whether every character of the text can go as keys. A text that cannot goes by the clipboard: a
    // desktop that looks keys up in its own keymap drops the characters the keymap lacks.
    virtual bool canType(const QString& text) const {
        Q_UNUSED(text);
        return true;
    }
    // Whether Caps Lock is on, answered after the operations already asked for.
    virtual QFuture<bool> isCapsLockOn() = 0;
    // Types the text exactly as given, whole characters at a time.
    virtual QFuture<Outcome> typeText(const QString& text) = 0;
    virtual QFuture<Outcome> pressPaste(PasteKeys keys) = 0;

    // How long an operation waits for the user to let go of the modifiers before giving up.
    static constexpr int kModifierWaitMs = 1000;

    // XTest on the session's display, started on first use.
    static KeySynthesizer& shared();
};
