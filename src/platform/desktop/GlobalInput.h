#pragma once

#include "platform/desktop/GlobalKey.h"
#include "platform/desktop/GrabOutcome.h"

#include <QKeyCombination>
#include <QObject>

// Keys and buttons of the whole desktop, whichever application has the focus, as the main thread sees
// them: the recording keys, Escape, mouse buttons and grabbed shortcuts. This base is the inactive
// kind, used where there are no global keys (no X11 display, Qt's offscreen platform): it never reports
// and grabs nothing. Reports are signals on the main thread; times are steady-clock seconds.
class GlobalInput : public QObject {
    Q_OBJECT

public:
    explicit GlobalInput(QObject* parent = nullptr);

    // The process's global input: the X11 one under Qt's xcb platform, otherwise an inactive one (the
    // reason is logged once). Created on first use on the main thread; lives as long as the application.
    static GlobalInput& shared();

    virtual bool isActive() const { return false; }
    // Takes the combination for the whole desktop under `grabId` (replacing that id's earlier grab):
    // its presses and releases then reach only us, as grabbedKeyChanged.
    virtual GrabOutcome grab(int grabId, QKeyCombination combination);
    virtual void ungrab(int grabId);
    virtual void setButtonsWatched(bool watched);

Q_SIGNALS:
    // `active` follows the key as a modifier flag does: true when the key goes down, false once no key
    // of its modifier is held any more (both Alt keys held, the right one released: still active).
    // Keys that are no modifier are active while down; repeats of a held key report nothing.
    void keyChanged(GlobalKey key, bool active, double time);
    // `overOwnWindow`: the pointer was over one of this application's windows at the press.
    void buttonChanged(int button, bool pressed, double time, bool overOwnWindow);
    void grabbedKeyChanged(int grabId, bool pressed, double time);
    // A grab's outcome changed by itself (the keyboard layout changed).
    void grabChanged(int grabId, GrabOutcome outcome);
};
