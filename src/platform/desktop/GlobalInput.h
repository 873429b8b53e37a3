#pragma once

#include "platform/desktop/DictationCommand.h"
#include "platform/desktop/GlobalKey.h"
#include "platform/desktop/GrabOutcome.h"

#include <QKeyCombination>
#include <QMap>
#include <QObject>
#include <QString>

#include <vector>

// Keys and buttons of the whole desktop, whichever application has the focus, as the main thread sees
// them: the recording keys, Escape, mouse buttons and grabbed shortcuts. This base is the inactive
// kind, used where there are no global keys (no X11 display, Qt's offscreen platform): it never reports
// and grabs nothing. Reports are signals on the main thread; times are steady-clock seconds.
//
// Every kind also takes the commands that other programs hand the running copy (a key binding of the
// desktop running "quelvox --dictate press"), so those work whatever the desktop lets us see.
class GlobalInput : public QObject {
    Q_OBJECT

public:
    explicit GlobalInput(QObject* parent = nullptr);

    // The process's global input, as the session's back-ends make it (X11, or the routes of a Wayland
    // desktop), otherwise an inactive one. Created on first use on the main thread; lives as long as the
    // application.
    static GlobalInput& shared();

    // Now, on the clock of the reports.
    static double steadyNow();

    virtual bool isActive() const { return false; }
    // Takes the combination for the whole desktop under `grabId` (replacing that id's earlier grab):
    // its presses and releases then reach only us, as grabbedKeyChanged.
    // `name` says what the shortcut is for ("toggleMiniRecorder"): a desktop that binds shortcuts for
    // us keeps the user's own choice of key under it. An empty `name` is a probe, taken and let go at once:
    // such routes bind nothing for it.
    virtual GrabOutcome grab(int grabId, QKeyCombination combination, const QString& name);
    virtual void ungrab(int grabId);
    virtual void setButtonsWatched(bool watched);
    // The recording key, as the keys held together for it (one, or the two of a two-key choice). Routes
    // that see every key ignore this; a route that must ask the desktop for keys asks for this one and
    // reports it as recordingKeyChanged.
    virtual void setRecordingKeys(const std::vector<GlobalKey>& keys);

    // For routes that bind keys through the desktop: what it bound, by shortcut ("dictate" → "Right Ctrl").
    virtual QMap<QString, QString> boundTriggers() const { return {}; }
    // For routes that bind keys through the desktop: what the user should know of the binding, in a
    // sentence ("Plasma cannot bind a modifier key alone: …"); empty when nothing.
    virtual QString bindingNote() const { return {}; }

    // What the route knows of the modifier keys the user holds now, for keys sent on the user's behalf,
    // which must not combine with them.
    enum class Modifiers {
        up,       // none is held
        held,     // at least one is held
        unknown,  // the route cannot tell (it sees only its own shortcuts, or nothing)
    };
    virtual Modifiers heldModifiers() const { return Modifiers::unknown; }

    // A command handed to the running copy, at `time`: press and release act as the recording key,
    // toggle as a press and its release at once, cancel as Escape, and the others as their shortcut.
    void handleCommand(DictationCommand command, double time);

Q_SIGNALS:
    // `active` follows the key as a modifier flag does: true when the key goes down, false once no key
    // of its modifier is held any more (both Alt keys held, the right one released: still active).
    // Keys that are no modifier are active while down; repeats of a held key report nothing.
    void keyChanged(GlobalKey key, bool active, double time);
    // Any other key, or a mouse button (the wheel included), went down: which one is not said, so that
    // nothing of what the user types is kept. With the recording key held it makes a chord, the user's
    // own shortcut. Only routes that see every key report it; repeats of a held key report nothing.
    void otherInputPressed(double time);
    // `overOwnWindow`: the pointer was over one of this application's windows at the press.
    void buttonChanged(int button, bool pressed, double time, bool overOwnWindow);
    void grabbedKeyChanged(int grabId, bool pressed, double time);
    // A grab's outcome changed by itself (the keyboard layout changed, another route took over).
    void grabChanged(int grabId, GrabOutcome outcome);
    // The recording key as a route reports it when it cannot tell which key it was: a shortcut the
    // desktop bound for us, or a command.
    void recordingKeyChanged(bool pressed, double time);
    // A named shortcut asked for by a command, as if it had been pressed and released.
    void shortcutRequested(const QString& name, double time);
    // For routes that start and stop working while the program runs (a portal, devices that come and
    // go): it works now; it no longer works (keys it held have been reported released first).
    void routeReady();
    void routeFailed(const QString& reason);
    void boundTriggersChanged();
    // heldModifiers() may have changed.
    void heldModifiersChanged();
};
