#pragma once

#include <QFuture>
#include <QList>
#include <QString>

class AudioHal;
class KeySynthesizer;

// What the desktop lets the app do, read afresh at every call, with the reason for whatever is missing.
// Linux asks no per-app permission: the microphone is there when a sound server answers and offers a real
// input; reaching other programs (reading their fields, typing into them) needs the accessibility bus
// switched on and keys that reach them: XTest's reach every program of an X11 session but only the X11
// programs of a Wayland one, a compositor's virtual keyboard reaches all of its programs.
class PermissionChecks {
public:
    // The summary the sidebar and the dashboard show.
    enum class Level { allGranted, partial, none };

    enum class Reason {
        noSoundServer,       // no sound server answered
        noMicrophone,        // the server offers no input but the monitors of its outputs
        waylandSession,      // the keys reach X11 programs only, never a native Wayland one
        noXTest,             // no X server, or one without the XTEST extension
        typingRefused,       // the desktop's user refused our keys in its dialog, or the desktop took them back
        noAccessibilityBus,  // org.a11y.Bus did not answer on the session bus
        accessibilityOff,    // the bus runs but programs were not asked to expose their fields
    };

    struct Check {
        QList<Reason> missing;  // in the order above; empty when granted
        bool isGranted() const { return missing.isEmpty(); }
    };

    // Where the accessibility check looks.
    struct Desktop {
        KeySynthesizer& keys;       // the keys this session types with, and which programs they reach
        QString busConnectionName;  // the QDBusConnection on which org.a11y.Bus answers
    };

    // The accessibility bus answers within milliseconds; a hung one must not freeze the window that asks.
    static constexpr int kAccessibilityBusTimeoutMs = 250;

    static Check microphone(AudioHal& hal);
    static Check accessibility(const Desktop& desktop);
    // The same two without waiting on the calling thread, for windows that look again and again: the
    // sound server is asked on a thread of its own (the HAL must outlive the answer), the accessibility
    // bus by a call whose answer (or kAccessibilityBusTimeoutMs without one) finishes the future on this
    // thread's event loop. What the keys reach is read at once, as it is known without asking anyone.
    static QFuture<Check> microphoneLater(AudioHal& hal);
    // Returns once no question asked by microphoneLater() is still running: the sound layer it was
    // asked of may go after that (only the process's own lives as long as the questions' thread).
    static void waitForSoundServerAnswers();
    static QFuture<Check> accessibilityLater(const Desktop& desktop);
    static QFuture<Level> permissionStatusLater(AudioHal& hal);
    // What "Turn On Accessibility" does: switches the accessibility bus on and asks the desktop again for
    // the keys it refused (its dialog shows). The answers show in the next accessibility().
    static void requestAccessibility(const Desktop& desktop);
    static Level level(bool microphoneGranted, bool accessibilityGranted);

    // This session: the keys of KeySynthesizer::shared() and the session bus.
    static Desktop sessionDesktop();
    // Both checks of this session summarised, read afresh; no side effects.
    static Level permissionStatus(AudioHal& hal);
};
