#pragma once

#include "insertion/CursorContext.h"

#include <QString>

#include <optional>

class Accessibility;
class AppProfileManager;
class ApplicationWorkspace;
class Clock;
class CorrectionTracker;
class KeySynthesizer;
class NotificationManager;
class Pasteboard;
class UserDefaults;

// Puts the finished text of a dictation at the text cursor of the program the user works in: fitted to
// the application (trailing space and smart insert from its profile, the sentence around the cursor),
// upper-cased under Caps Lock, then typed as keys, or pasted with Ctrl+V (Ctrl+Shift+V in terminals)
// through the clipboard, whose earlier content (every flavour) comes back once the program has taken
// the text. Afterwards the text goes to the correction tracker. Static operations and state, main thread.
//
// Pastes run one after the other in the order asked. A clipboard paste restores the clipboard no sooner
// than a second after Ctrl+V, and only once the program asked for our text (X11 pastes are asynchronous:
// a restore before that makes it paste the old content), or after five seconds without a request. When
// another program took the clipboard meanwhile, the user copied something: nothing is restored.
class CursorPaster {
public:
    using BeforeContext = CursorContext::Before;
    using AfterContext = CursorContext::After;
    using CachedContext = CursorContext::Cached;

    struct Services {
        KeySynthesizer* keys;
        Pasteboard* pasteboard;
        Accessibility* accessibility;
        ApplicationWorkspace* workspace;
        AppProfileManager* profiles;
        UserDefaults* defaults;
        Clock* clock;
        NotificationManager* notes;
        CorrectionTracker* tracker;

        // The process's shared ones.
        static Services standard();
    };

    static constexpr double kRestoreDelaySeconds = 1.0;
    static constexpr double kRestoreWithoutRequestSeconds = 5.0;
    static constexpr double kTypedTrackDelaySeconds = 0.2;
    static inline const QString kCopiedNote = QStringLiteral("Text copied to clipboard (paste manually with Ctrl+V)");
    static inline const QString kNotTrustedNote =
        QStringLiteral("Text copied \u2014 enable Accessibility to auto-paste");

    CursorPaster() = delete;

    // Uses these services from now on and forgets every earlier paste (for tests and the app's start).
    static void install(const Services& services);

    // Returns at once; the text arrives shortly after.
    static void pasteAtCursor(const QString& text, const std::optional<QString>& appBundleID);

    // Reads the sentence context of the field the correction tracker captured, in the background.
    static void precomputeCursorContext(const std::optional<QString>& bundleID);
    static void clearCachedContext();
    static const std::optional<CachedContext>& cachedContext();
    // The dictated text fitted to the cached context.
    static QString adjustForCursorContext(const QString& text);

    // Whether a paste is under way (asked for and not yet sent).
    static bool isBusy();

    // Before the process ends: offers clipboard content of ours to the clipboard manager.
    static void prepareForQuit();

    // Terminal emulators (desktop ids and window classes): they paste with Ctrl+Shift+V.
    static bool isTerminal(const QString& bundleID);
};
