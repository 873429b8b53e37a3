#pragma once

#include "platform/desktop/GrabOutcome.h"

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class GlobalInput;
class UserDefaults;

// Named global shortcuts ("toggleMiniRecorder", "openHistoryWindow", ...) as the user recorded them,
// kept in the settings under "KeyboardShortcuts_<name>" in Qt's portable key text ("Alt+/"), and the
// handlers that run when one is pressed or released anywhere on the desktop.
//
// A name is registered (its combination grabbed, so the focused application never sees it) while it has
// a stored shortcut and at least one handler, unless registration is suspended. Storage is the source
// of truth: a shortcut written by another instance or by hand is picked up when the setting changes.
class GlobalShortcuts : public QObject {
    Q_OBJECT

public:
    enum class Registration {
        none,  // no shortcut stored, or nobody handles it
        registered,
        inUse,        // another application holds the combination
        noKeyCode,    // no key of the current layout gives the shortcut's key
        unavailable,  // no global keys here (no X11 display)
        suspended,    // released while the shortcut recorder or our menu needs the keys
    };

    // Handlers get the time of the key event, in steady-clock seconds.
    using Handler = std::function<void(double time)>;

    // Without `input` the object only reads and writes the stored shortcuts.
    explicit GlobalShortcuts(UserDefaults& defaults, GlobalInput* input = nullptr, QObject* parent = nullptr);
    ~GlobalShortcuts() override;

    // The process's shortcuts over the standard settings and the shared global input.
    static GlobalShortcuts& shared();

    // Nothing when the name has no shortcut or what is stored is not one key combination.
    std::optional<QKeySequence> shortcut(const QString& name) const;
    void setShortcut(const QString& name, const std::optional<QKeySequence>& shortcut);
    void reset(const QString& name) { setShortcut(name, std::nullopt); }

    static QString settingsKey(const QString& name);

    void onKeyDown(const QString& name, Handler handler);
    void onKeyUp(const QString& name, Handler handler);
    // Removes every key-down and key-up handler of the name (and so its registration).
    void removeHandlers(const QString& name);

    Registration registration(const QString& name) const;

    // Runs the name's handlers as if its shortcut had been pressed and released at `time`, whether or
    // not a shortcut is stored for it (a command asked for it).
    void perform(const QString& name, double time);

    // Told by the shortcut recorder control while it is recording a new shortcut: every grab is released
    // meanwhile (its registration reads suspended), so the combination the user presses reaches the
    // recorder instead of starting its action.
    void setRecorderActive(bool active);
    bool isRecorderActive() const { return m_recorderActive; }
    // Releases every grab while set and takes them again afterwards.
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }
    // Takes every grab again, for when the desktop may have lost them (after a wake from sleep).
    void recheckRegistrations();
    // Whether the combination could be taken now: grabbed for a moment and released at once. inUse when
    // another application holds it; unavailable without global keys. For the recorder, while it is
    // active and none of our own grabs is held.
    GrabOutcome probe(QKeyCombination combination);

Q_SIGNALS:
    void shortcutChanged(const QString& name);
    void recorderActiveChanged(bool isActive);
    void registrationChanged(const QString& name);

private:
    struct Entry {
        std::vector<Handler> keyDown;
        std::vector<Handler> keyUp;
        int grabId = 0;
        bool grabbed = false;
        Registration registration = Registration::none;
    };

    Entry& entry(const QString& name);
    void updateRegistration(const QString& name, bool forceGrab = false);
    void setRegistration(const QString& name, Entry& entry, Registration registration);
    void onGrabbedKey(int grabId, bool pressed, double time);
    void onSettingChanged(const QString& key);

    UserDefaults& m_defaults;
    GlobalInput* m_input;
    std::map<QString, Entry> m_entries;
    int m_nextGrabId = 1;
    // Used only by probe(), never for a name's grab.
    int m_probeGrabId = 0;
    bool m_recorderActive = false;
    bool m_suspended = false;
};
