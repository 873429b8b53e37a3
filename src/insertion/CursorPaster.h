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
// another program took the clipboard meanwhile, the user copied something: nothing is restored. A text
// that cannot be typed or pasted where the user works waits on the clipboard with a note, and the user's
// own content comes back a second after the user pasted it, or after a minute without a paste.
//
// The keys never land in a window of Quelvox's own unless a text field of it has the focus: our popups
// close first, and where our window is in front the program the user worked in at the recording start
// comes forward again (or, with none, the text waits on the clipboard with a note). Where the desktop
// says that no program has the focus (the user clicked its empty background), nothing is typed either:
// the text waits on the clipboard with a note. The text goes in after a space of its own where it would
// otherwise glue to the word before the cursor.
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
    // A text left on the clipboard for the user to paste by hand: what the user had there comes back a
    // moment after that paste, or after this long without one.
    static constexpr double kHandOffRestoreSeconds = 60.0;
    static inline const QString kCopiedNote = QStringLiteral("Text copied to clipboard (paste manually with Ctrl+V)");
    static inline const QString kNotTrustedNote =
        QStringLiteral("Text copied \u2014 enable Accessibility to auto-paste");
    // Why nothing was typed, then the same words as every other text left on the clipboard for a paste
    // by hand: one outcome, said one way.
    static inline const QString kOwnWindowNote =
        QStringLiteral("Quelvox’s window had the focus, so nothing was typed. ") + kCopiedNote;
    static inline const QString kNoFocusNote =
        QStringLiteral("No program had the keyboard focus, so nothing was typed. ") + kCopiedNote;

    CursorPaster() = delete;

    // Uses these services from now on and forgets every earlier paste (for tests and the app's start).
    static void install(const Services& services);
    // Lets go of the services: what is still scheduled (a clipboard restore, the hand-over to the
    // correction tracker) is dropped, and a later paste starts afresh on the process's shared services
    // (for tests whose services are about to go).
    static void uninstall();

    // Which sentence context the text is fitted to: the one read at the recording start (as long as no
    // paste went in since; after one the field in front is read afresh), or the field in front now (a
    // paste of an earlier text, wherever the user is).
    enum class Context { fromRecordingStart, readNow };

    // Returns at once; the text arrives shortly after.
    static void pasteAtCursor(const QString& text, const std::optional<QString>& appBundleID,
                              Context context = Context::fromRecordingStart);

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
